#!/usr/bin/env bash
# Builds the party release from a clean tree and writes
# dist/luminal-<version>.zip: the Windows show (luminal.exe, music.ogg,
# meshes.dat), its info file, a 1280x720 screenshot and the Linux tarball
# with the show, the studio and the tools. The version is the VERSION file.
# Two runs on the same commit give the same bytes.
#   scripts/release.sh [--video]
#     --video  also render the whole show to dist/luminal-<version>.mp4
#              (1280x720, 60 fps, H.264): hours on a software GL driver
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
me=release.sh
video=0
for arg in "$@"; do
  case $arg in
    --video) video=1 ;;
    -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "$me: unknown option $arg" >&2; exit 2 ;;
  esac
done
# The beat of the screenshot: the craft keyed and rimmed in its bay.
screenshot_beat=27
version=$(tr -d '[:space:]' < "$root/VERSION")
commit=$(git -C "$root" rev-parse --short=12 HEAD)
epoch=$(git -C "$root" log -1 --format=%ct HEAD)
if [ -n "$(git -C "$root" status --porcelain)" ]; then
  echo "$me: note: the working tree has changes that are not committed; the release is built from commit $commit without them" >&2
fi

"$root/scripts/setup.sh"
# A clean tree: the committed files of HEAD, built in a fresh folder.
work=$root/build-release
rm -rf "$work"
mkdir -p "$work/src"
git -C "$root" archive HEAD | tar -x -C "$work/src"
cmake -S "$work/src" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DLUMINAL_DEBUG_CHECKS=OFF -DLUMINAL_TESTS=OFF
cmake --build "$work/build" -j"$(nproc)"

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
"$work/build/hosttools/frame_renderer" --size 1280x720 --beats "$screenshot_beat" --data "$work/build/bin" --out "$work/shot"
shot=$(find "$work/shot" -name 'beat_*.png' | head -1)
[ -n "$shot" ] || { echo "$me: the frame renderer wrote no screenshot" >&2; exit 1; }

mkdir -p "$root/dist"
"$root/scripts/package_release.sh" --build "$work/build" --screenshot "$shot" \
  --out "$root/dist" --epoch "$epoch" --commit "$commit"
if [ "$video" = 1 ]; then
  "$work/build/hosttools/video_export" --size 1280x720 --fps 60 --codec h264 --data "$work/build/bin" \
    --out "$root/dist/luminal-$version.mp4"
fi
