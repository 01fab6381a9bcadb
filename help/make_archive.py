#!/usr/bin/python3
"""Compiles the help pages of each language with chmcmd and packs the help files into the help archive.

    make_archive.py SOURCE_FOLDER WORK_FOLDER ARCHIVE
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

LANGUAGES = {"english": "0x409 English (United States)", "japanese": "0x411 Japanese"}
TOPIC = "qelmadoc/IDH_FAXHISTORY_DLG.htm"


def project(language, files):
    lines = [
        "[OPTIONS]",
        "Compatibility=1.1 or later",
        "Compiled file=vr500help_%s.chm" % language,
        "Default topic=" + TOPIC,
        "Display compile progress=No",
        "Language=" + LANGUAGES[language],
        "Title=Corvane",
        "",
        "[FILES]",
    ] + files
    return "\n".join(lines) + "\n"


def compile_language(source, work, language):
    folder = os.path.join(work, language)
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(os.path.join(source, language), folder)
    pages = os.path.join(folder, "qelmadoc")
    shutil.copy(os.path.join(source, "style.css"), pages)
    os.makedirs(os.path.join(pages, "images"), exist_ok=True)
    make_figure.main(os.path.join(pages, "images", "mainwindow.png"))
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
    temporary = archive + ".new"
    with zipfile.ZipFile(temporary, "w", zipfile.ZIP_DEFLATED) as out:
        for language in LANGUAGES:
            chm = compile_language(source, work, language)
            out.write(chm, os.path.basename(chm))
    os.replace(temporary, archive)


if __name__ == "__main__":
    main(*sys.argv[1:4])
