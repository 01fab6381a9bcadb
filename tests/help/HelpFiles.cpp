#include "tests/help/HelpFiles.h"

#include "tests/TestSupport.h"

#include <QBuffer>
#include <QImage>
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
        std::filesystem::create_directories(file.parent_path());
        writeWholeFile(file.string(), page.bytes);
        project += page.name + "\n";
    }
    const std::string projectPath = work.path() + "/help.hhp";
    writeWholeFile(projectPath, project);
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

std::string compileSampleHelpFile(const std::string &folder, const std::string &language) {
    const std::string path = folder + "/" + language + ".chm";
    compileHelpFile(path, samplePages(language));
    return path;
}

void writeZip(const std::string &path, const std::vector<ZipEntry> &entries) {
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        throw std::runtime_error("cannot create " + path);
    bool ok = true;
    for (const ZipEntry &entry : entries) {
        zip_fileinfo info{};
        info.tmz_date = {30, 45, 10, 24, 11, 2026}; // 2026-12-24 10:45:30
        info.external_fa = entry.folder ? 0x10 : 0;
        const auto size = static_cast<uLong>(entry.bytes.size());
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
        ok = ok && (entry.bytes.empty() || zipWriteInFileInZip(zip, entry.bytes.data(), size) == ZIP_OK);
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    if (!ok)
        throw std::runtime_error("cannot write " + path);
}

} // namespace testsupport
