// The baseline of the viewer's start: the least a Qt program does to show a history's jobs. It reads the rows of
// the job list's columns with bare sqlite3 into a table model, shows them in a QTableView of the viewer's size and,
// at the first paint that shows rows, prints the time (CLOCK_REALTIME nanoseconds) and ends.
//   sqlite_table_view DATABASE
#include <QAbstractTableModel>
#include <QApplication>
#include <QTableView>

#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int columns = 8;
using Row = std::array<QString, columns>;

std::vector<Row> readRows(const char *path) {
    std::vector<Row> rows;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        const char *sql = "SELECT j.sendtime, d.destination, j.jobname, d.linetype, j.pagenumber, j.status, j.userid, "
                          "j.documentnumber FROM jobHistory j LEFT JOIN Destination d ON d.trackid = j.trackid "
                          "ORDER BY j.sendtime DESC;";
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                Row row;
                for (int i = 0; i < columns; ++i)
                    row[i] = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, i)));
                rows.push_back(std::move(row));
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

class RowModel : public QAbstractTableModel {
public:
    explicit RowModel(std::vector<Row> rows) : rows_(std::move(rows)) {}
    int rowCount(const QModelIndex &parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : columns; }
    QVariant data(const QModelIndex &index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return rows_[static_cast<size_t>(index.row())][static_cast<size_t>(index.column())];
    }

private:
    std::vector<Row> rows_;
};

class View : public QTableView {
protected:
    void paintEvent(QPaintEvent *event) override {
        QTableView::paintEvent(event);
        if (done_ || model()->rowCount() == 0)
            return;
        done_ = true;
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        QApplication::quit();
    }

private:
    bool done_ = false;
};

} // namespace

int main(int argc, char **argv) {
    if (argc != 2)
        return 2;
    // As the viewer runs.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication application(argc, argv);
    RowModel model(readRows(argv[1]));
    View view;
    view.setModel(&model);
    view.resize(800, 500);
    view.show();
    return application.exec();
}
