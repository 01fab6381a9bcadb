// Prints the user's interface language, the chosen table's "success" text and the chosen table's language name; with
// "threads" the first lookup is made by several threads at once and "same" is printed first when all of them got one
// table.
#include "catalog/MessageCatalog.h"
#include "common/StringUtility.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

int main(int argc, char **argv) {
    const MessageTable *first = nullptr;
    if (argc > 1 && std::strcmp(argv[1], "threads") == 0) {
        std::atomic<bool> go{false};
        std::vector<const MessageTable *> seen(8, nullptr);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&, i] {
                while (!go.load())
                    std::this_thread::yield();
                seen[i] = &getCurrentMessageTable();
            });
        go = true;
        for (auto &t : threads)
            t.join();
        bool same = true;
        for (auto *table : seen)
            same = same && table == seen.front();
        std::printf("%s\n", same ? "same" : "different");
        first = seen.front();
    } else {
        first = &getCurrentMessageTable();
    }
    std::printf("%s\n%s\n%s\n", toUtf8(getUILanguageName()).c_str(), toUtf8(getMessage(*first, u"success")).c_str(),
                toUtf8(getCurrentLanguageName()).c_str());
    return 0;
}
