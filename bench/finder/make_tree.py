#!/usr/bin/env python3
"""Writes a tree of empty files for the file-name search benchmark.

usage: make_tree.py DIR [FILES [DIRS]]   (defaults: 1,000,000 files in 100,000 directories)
Names mix English words, numbers, Chinese words and common extensions, so queries find a
realistic share of hits. The tree is written once and reused; a marker file tells it is done.
"""
import os
import random
import sys

WORDS = ["report", "photo", "invoice", "backup", "draft", "notes", "music", "video", "config", "readme",
         "project", "budget", "summer", "holiday", "scan", "letter", "table", "design", "server", "client",
         "报告", "照片", "发票", "备份", "会议", "合同", "简历", "课程", "数据", "音乐"]
EXTS = ["txt", "jpg", "png", "pdf", "docx", "xlsx", "mp3", "mp4", "cpp", "h", "py", "zip", "log", "ini", ""]


def main():
    root = sys.argv[1]
    files = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    dirs = int(sys.argv[3]) if len(sys.argv) > 3 else 100_000
    marker = os.path.join(root, ".tree-complete")
    if os.path.exists(marker):
        return
    rnd = random.Random(42)
    os.makedirs(root, exist_ok=True)
    # Directories: a tree with a fan-out of about 10 levels wide.
    paths = [root]
    for i in range(dirs):
        parent = paths[rnd.randrange(0, len(paths))] if i >= 10 else root
        name = "%s_%d" % (rnd.choice(WORDS), i)
        path = os.path.join(parent, name)
        os.mkdir(path)
        paths.append(path)
    for i in range(files):
        ext = rnd.choice(EXTS)
        name = "%s %s-%d%s" % (rnd.choice(WORDS), rnd.choice(WORDS), i, "." + ext if ext else "")
        fd = os.open(os.path.join(paths[1 + i % dirs], name), os.O_CREAT | os.O_WRONLY, 0o644)
        os.close(fd)
    open(marker, "w").close()


if __name__ == "__main__":
    main()
