/*
 * Builds help files and zip archives on disk for tests. Pages go to a temporary folder with a
 * generated project file, which chmcmd compiles to the wanted path; the sample functions supply
 * two topics, a style sheet and an image for this. Archives go through minizip, where an entry is
 * compressed by the library, stored with an altered CRC, or deflated here so that its stated size
 * can differ from its content. A failed compile or archive write ends in a runtime_error.
 */
#include "tests/help/HelpFiles.h"

#include "tests/TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <filesystem>
#include <minizip/zip.h>
#include <stdexcept>
#include <zlib.h>

namespace testsupport {

void compileHelpFile(const std::string &chmPath, const std::vector<HelpPage> &pages) {
    TempDir work;
    std::string project = "[OPTIONS]\nCompiled file=" + chmPath +
                          "\nDefault topic=" + (pages.empty() ? std::string() : pages.front().name) +
                          "\nDisplay compile progress=No\nTitle=Test help\n\n[FILES]\n";
    for (const HelpPage &page : pages) {
        const std::filesystem::path file = std::filesystem::path(work.path()) / page.name;
        // A page name may hold folders, as qelmadoc/images/dot.png does, so these must exist
        // before the write.
        std::filesystem::create_directories(file.parent_path());
        writeWholeFile(file.string(), page.bytes);
        project += page.name + "\n";
    }
    const std::string projectPath = work.path() + "/help.hhp";
    writeWholeFile(projectPath, project);
    // With any older output gone, the existence check below can be met only by a file made in this
    // run.
    std::filesystem::remove(chmPath);
    const ProcessResult result = runProcess({"/usr/bin/chmcmd", "--no-html-scan", projectPath});
    if (result.exitCode != 0 || !std::filesystem::exists(chmPath))
        throw std::runtime_error("chmcmd failed: " + result.output);
}

std::string sampleImage() {
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(QColor(29, 78, 137));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// Page A refers to the style sheet, the image and page B relative to its own folder, so the names
// below must keep their common prefix. Topic A stands first because the first page becomes the
// default topic.
std::vector<HelpPage> samplePages(const std::string &language) {
    const std::string pageA = "<html><head><meta charset=\"utf-8\"><title>" + language +
                              " topic A</title><link rel=\"stylesheet\" href=\"style.css\"></head><body>"
                              "<h1>" +
                              language +
                              " topic A</h1><p>Text of topic A.</p>"
                              "<p><a href=\"IDH_B.htm\">to B</a> <a href=\"http://example.invalid/x.htm\">away</a></p>"
                              "<p><img src=\"images/dot.png\" alt=\"dot\"></p></body></html>";
    const std::string pageB = "<html><head><meta charset=\"utf-8\"><title>" + language +
                              " topic B</title></head><body><h1>" + language +
                              " topic B</h1><p>Text of topic B.</p></body></html>";
    return {{"qelmadoc/IDH_A.htm", pageA},
            {"qelmadoc/IDH_B.htm", pageB},
            {"qelmadoc/style.css", "h1 { color: #1d4e89; }\n"},
            {"qelmadoc/images/dot.png", sampleImage()}};
}

// The language names the file as well as the titles, so several languages can share one folder.
std::string compileSampleHelpFile(const std::string &folder, const std::string &language) {
    const std::string path = folder + "/" + language + ".chm";
    compileHelpFile(path, samplePages(language));
    return path;
}

namespace {

// Deflates the entry's bytes and zeros through zlib and stores the result raw, with the size it is to state.
bool writeDeflated(zipFile zip, const ZipEntry &entry, const zip_fileinfo &info) {
    // The last argument asks for raw mode: minizip takes the data as already compressed, and the
    // size and CRC are handed over at the close.
    if (zipOpenNewFileInZip2(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                             Z_DEFAULT_COMPRESSION, 1) != ZIP_OK)
        return false;
    z_stream stream{};
    // Negative window bits give a bare deflate stream without zlib's header and trailer, which is
    // the form a zip entry holds.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    uLong crc = crc32(0, nullptr, 0);
    bool ok = true;
    std::string out(1 << 16, '\0');
    const auto feed = [&](const std::string &piece, int flush) {
        // The CRC runs over the uncompressed bytes, piece by piece.
        crc = crc32(crc, reinterpret_cast<const Bytef *>(piece.data()), static_cast<uInt>(piece.size()));
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.data()));
        stream.avail_in = static_cast<uInt>(piece.size());
        // A completely filled output buffer may mean that more is waiting, so deflate is called
        // again until it leaves room.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out.data());
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, flush);
            const auto made = static_cast<unsigned>(out.size() - stream.avail_out);
            ok = ok && (made == 0 || zipWriteInFileInZip(zip, out.data(), made) == ZIP_OK);
        } while (stream.avail_out == 0);
    };
    feed(entry.bytes, Z_NO_FLUSH);
    // Zeros are fed in blocks of up to 1 MiB, so a huge entry needs little memory: 2.5 MiB goes in
    // as 1, 1 and 0.5.
    const std::string zeros(1 << 20, '\0');
    for (uint64_t left = entry.zeros; left > 0; left -= std::min<uint64_t>(left, zeros.size()))
        feed(zeros.substr(0, static_cast<size_t>(std::min<uint64_t>(left, zeros.size()))), Z_NO_FLUSH);
    // No input is left here; this call makes zlib write out what it still holds and end the
    // stream.
    feed({}, Z_FINISH);
    deflateEnd(&stream);
    // Without a stated size the true one is used, so 5 bytes and 100 zeros give 105. A stated size
    // changes neither the data nor the CRC.
    const uint64_t size = entry.statedSize.value_or(entry.bytes.size() + entry.zeros);
    return zipCloseFileInZipRaw(zip, static_cast<uLong>(size), crc) == ZIP_OK && ok;
}

} // namespace

// The first failure clears ok, which skips the remaining writes; the exception waits until the
// archive is closed.
void writeZip(const std::string &path, const std::vector<ZipEntry> &entries) {
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        throw std::runtime_error("cannot create " + path);
    bool ok = true;
    for (const ZipEntry &entry : entries) {
        zip_fileinfo info{};
        // Months count from 0, so 11 is December.
        info.tmz_date = {30, 45, 10, 24, 11, 2026}; // 2026-12-24 10:45:30
        info.external_fa = entry.folder ? 0x10 : 0;
        const auto size = static_cast<uLong>(entry.bytes.size());
        // This case is tested first, so badCrc has no effect on an entry with zeros or a stated
        // size.
        if (entry.zeros > 0 || entry.statedSize) {
            ok = ok && writeDeflated(zip, entry, info);
            continue;
        }
        // The XOR with a nonzero constant ensures that the CRC differs from the true one.
        if (entry.badCrc) {
            // Stored raw, so the archive carries exactly the CRC given here.
            const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(entry.bytes.data()), size) ^ 0x5A5A5A5A;
            ok = ok && zipOpenNewFileInZip2(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1) ==
                           ZIP_OK;
            ok = ok && zipWriteInFileInZip(zip, entry.bytes.data(), size) == ZIP_OK;
            ok = ok && zipCloseFileInZipRaw(zip, size, crc) == ZIP_OK;
            continue;
        }
        ok = ok && zipOpenNewFileInZip(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                       Z_DEFAULT_COMPRESSION) == ZIP_OK;
        // An empty entry, such as a folder, has nothing to write and goes straight to the close.
        ok = ok && (entry.bytes.empty() || zipWriteInFileInZip(zip, entry.bytes.data(), size) == ZIP_OK);
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // The close stands before ok in the condition, so it also runs after a failed entry.
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    if (!ok)
        throw std::runtime_error("cannot write " + path);
}

} // namespace testsupport
