#!/usr/bin/env python3
"""Packs the game's files (SITE/assets) into one file per fetch group, SITE/files-GROUP.bin, and
writes SITE/files.json: the packs with where each file lies in them, and a version that changes
with any file. A few large fetches load far faster than hundreds of small ones. Stamps the same
version into the service worker, so a new build replaces the old cache."""
import hashlib
import json
import os
import sys

# What the loading screen shows and plays: fetched before the first frame. Everything else
# arrives while the loading screen runs.
START_PREFIXES = ("LD_",)
START_FILES = {"BT_MORE.png", "Icon_Ad.png", "Tap_Button.mp3", "MainBgSound.mp3", "Web_Icon_192.png"}


def main(site):
    assets = os.path.join(site, "assets")
    digest = hashlib.sha256()
    files = []
    for root, _, names in os.walk(assets):
        for n in sorted(names):
            full = os.path.join(root, n)
            rel = os.path.relpath(full, assets).replace(os.sep, "/")
            files.append(rel)
    files.sort()
    groups = {}
    for rel in files:
        full = os.path.join(assets, rel)
        with open(full, "rb") as f:
            data = f.read()
        digest.update(rel.encode() + b"\0" + hashlib.sha256(data).digest())
        group = "start" if rel.startswith(START_PREFIXES) or rel in START_FILES else "rest"
        groups.setdefault(group, []).append((rel, data))
    for program in ("tobrella.js", "tobrella.wasm", "page.js", "index.html"):
        with open(os.path.join(site, program), "rb") as f:
            digest.update(program.encode() + b"\0" + hashlib.sha256(f.read()).digest())
    version = digest.hexdigest()[:16]
    packs = []
    for group in ("start", "rest"):
        name = "files-%s.bin" % group
        entries, offset = [], 0
        with open(os.path.join(site, name), "wb") as out:
            for rel, data in groups.get(group, []):
                out.write(data)
                entries.append({"name": rel, "offset": offset, "size": len(data)})
                offset += len(data)
        packs.append({"name": name, "group": group, "size": offset, "files": entries})
    with open(os.path.join(site, "files.json"), "w") as f:
        json.dump({"version": version, "packs": packs}, f, separators=(",", ":"))
    sw = os.path.join(site, "sw.js")
    with open(sw) as f:
        text = f.read()
    with open(sw, "w") as f:
        f.write(text.replace("__TOBRELLA_VERSION__", version))


if __name__ == "__main__":
    main(sys.argv[1])
