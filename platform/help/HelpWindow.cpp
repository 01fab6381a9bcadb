/*
 * Shows pages of a ChmFile by giving its objects "chm" addresses. showTopic checks that the page
 * exists, takes over the file and sets the source; the browser then asks loadResource for the page
 * and for the style sheets and images it names. Clicked links come to follow, which stays within
 * the same file.
 */
#include "platform/help/HelpWindow.h"

#include <QStringDecoder>
#include <QTextDocument>

namespace platform {

namespace {

const QString SCHEME = QStringLiteral("chm");
constexpr int WIDTH_AT_96_DPI = 720;
constexpr int HEIGHT_AT_96_DPI = 560;

QUrl topicUrl(const std::string &topic) {
    const std::string::size_type hash = topic.find('#');
    QUrl url;
    url.setScheme(SCHEME);
    // DecodedMode takes a percent sign in a name literally. "/a/page.htm#s2" gives the path
    // "/a/page.htm" and the fragment "s2"; without a hash the whole topic is the path.
    url.setPath(QString::fromStdString(topic.substr(0, hash)), QUrl::DecodedMode);
    if (hash != std::string::npos)
        url.setFragment(QString::fromStdString(topic.substr(hash + 1)), QUrl::DecodedMode);
    return url;
}

} // namespace

HelpWindow::HelpWindow(QWidget *owner) : QTextBrowser(owner) {
    setWindowFlags(Qt::Window);
    // The help window alone never keeps the program running.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Otherwise the browser would open a clicked link by itself, besides the call to follow.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &HelpWindow::follow);
    connect(this, &QTextBrowser::sourceChanged, this, [this] { setWindowTitle(documentTitle()); });
    // At 144 dpi the width becomes 720 * 144 / 96 = 1080 pixels.
    resize(WIDTH_AT_96_DPI * logicalDpiX() / 96, HEIGHT_AT_96_DPI * logicalDpiY() / 96);
}

HelpWindow::~HelpWindow() = default;

bool HelpWindow::showTopic(const std::string &path, const std::string &topic) {
    std::unique_ptr<ChmFile> file = ChmFile::open(path);
    const QUrl url = topicUrl(topic);
    std::string page;
    // A topic that cannot be read whole would leave the window showing the one before.
    if (!file || !file->read(objectPathOf(url), page))
        return false;
    // Must precede loading, which reads through file_. Until here a failure leaves the old file
    // and page in place.
    file_ = std::move(file);
    // The same address again must still read the (possibly other) file.
    if (url == source())
        reload();
    else
        setSource(url, QTextDocument::HtmlResource);
    setWindowTitle(documentTitle());
    return true;
}

std::string HelpWindow::objectPathOf(const QUrl &url) {
    return url.path(QUrl::FullyDecoded).toStdString();
}

QVariant HelpWindow::loadResource(int type, const QUrl &name) {
    const QUrl url = name.isRelative() ? source().resolved(name) : name;
    std::string bytes;
    if (!file_ || url.scheme() != SCHEME || !file_->read(objectPathOf(url), bytes))
        return {};
    const QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // A page is decoded by the character set it declares, style sheets as UTF-8; anything else
    // goes to Qt as raw bytes.
    if (type == QTextDocument::HtmlResource) {
        QStringDecoder decoder = QStringDecoder::decoderForHtml(data);
        return QString(decoder.decode(data));
    }
    if (type == QTextDocument::StyleSheetResource)
        return QString::fromUtf8(data);
    return data;
}

void HelpWindow::follow(const QUrl &link) {
    const QUrl target = source().resolved(link);
    if (target.scheme() != SCHEME || !file_)
        return;
    // A link within the shown page only scrolls, without loading it again.
    if (target.matches(source(), QUrl::RemoveFragment)) {
        scrollToAnchor(target.fragment(QUrl::FullyDecoded));
        return;
    }
    // A link to an object the file lacks does nothing, so the current page stays.
    if (file_->contains(objectPathOf(target)))
        setSource(target, QTextDocument::HtmlResource);
}

} // namespace platform
