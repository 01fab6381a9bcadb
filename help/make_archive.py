#!/usr/bin/python3
"""Compiles the help pages of each language with chmcmd and packs the help files into the help archive.

    make_archive.py SOURCE_FOLDER WORK_FOLDER ARCHIVE

Each language's pages live in SOURCE_FOLDER/<language name>/qelmadoc/, under the catalog's language name, which
is also what the viewer looks for in the archive's entry names.
"""
import os
import shutil
import subprocess
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True
import make_figure  # noqa: E402

# The catalog's language names with the Windows LCID of chmcmd's Language= line: the id under which the catalog
# chooses that language.
LANGUAGES = {
    "english": "0x409 English (United States)",
    "japanese": "0x411 Japanese",
    "czech": "0x405 Czech",
    "hungarian": "0x40e Hungarian",
    "turkish": "0x41f Turkish",
    "simplifiedchinese": "0x804 Chinese (PRC)",
    "traditionalchinese": "0x404 Chinese (Taiwan)",
    "korean": "0x412 Korean",
    "french": "0x40c French (France)",
    "german": "0x407 German (Germany)",
    "italian": "0x410 Italian (Italy)",
    "spanish": "0x40a Spanish (Spain, Traditional Sort)",
    "portuguese": "0x816 Portuguese (Portugal)",
    "dutch": "0x413 Dutch (Netherlands)",
    "danish": "0x406 Danish",
    "norwegian": "0x414 Norwegian (Bokmal)",
    "swedish": "0x41d Swedish",
    "finnish": "0x40b Finnish",
    "polish": "0x415 Polish",
    "brazilian": "0x416 Portuguese (Brazil)",
    "catalan": "0x403 Catalan",
    "greek": "0x408 Greek",
    "russian": "0x419 Russian",
}
TOPICS = ["qelmadoc/IDH_FAXHISTORY_DLG.htm", "qelmadoc/IDH_SAVESETTINGS_DLG.htm"]


def project(language, files):
    lines = [
        "[OPTIONS]",
        "Compatibility=1.1 or later",
        "Compiled file=vr500help_%s.chm" % language,
        "Default topic=" + TOPICS[0],
        "Display compile progress=No",
        "Language=" + LANGUAGES[language],
        "Title=Corvane",
        "",
        "[FILES]",
    ] + files
    return "\n".join(lines) + "\n"


def compile_language(source, work, language, figure):
    folder = os.path.join(work, language)
    shutil.rmtree(folder, ignore_errors=True)
    if not os.path.isdir(os.path.join(source, language)):
        sys.exit("no help pages for %s in %s" % (language, source))
    shutil.copytree(os.path.join(source, language), folder)
    missing = [topic for topic in TOPICS if not os.path.isfile(os.path.join(folder, topic))]
    if missing:
        sys.exit("help pages of %s lack %s" % (language, ", ".join(missing)))
    pages = os.path.join(folder, "qelmadoc")
    shutil.copy(os.path.join(source, "style.css"), pages)
    os.makedirs(os.path.join(pages, "images"), exist_ok=True)
    shutil.copy(figure, os.path.join(pages, "images", "mainwindow.png"))
    files = sorted(os.path.relpath(os.path.join(d, f), folder) for d, _, names in os.walk(pages) for f in names)
    with open(os.path.join(folder, language + ".hhp"), "w") as out:
        out.write(project(language, files))
    result = subprocess.run(["chmcmd", "--no-html-scan", language + ".hhp"], cwd=folder, capture_output=True,
                            text=True)
    chm = os.path.join(folder, "vr500help_%s.chm" % language)
    if result.returncode != 0 or not os.path.isfile(chm):
        sys.exit("chmcmd failed for %s:\n%s%s" % (language, result.stdout, result.stderr))
    return chm


def main(source, work, archive):
    os.makedirs(work, exist_ok=True)
    figure = os.path.join(work, "mainwindow.png")
    make_figure.main(figure)
    temporary = archive + ".new"
    try:
        with zipfile.ZipFile(temporary, "w", zipfile.ZIP_DEFLATED) as out:
            for language in LANGUAGES:
                chm = compile_language(source, work, language, figure)
                out.write(chm, os.path.basename(chm))
        os.replace(temporary, archive)
    finally:
        if os.path.exists(temporary):
            os.remove(temporary)


if __name__ == "__main__":
    main(*sys.argv[1:4])
