#!/usr/bin/env bash
# Builds the Debian package from a plain Release build, checks what it holds and what it depends
# on, installs it for real, starts both programs from the installed files, removes it again and
# checks that nothing of it is left behind. Prints one line per check and "N passed, N failed".
#
# Installing needs root (or sudo). The package replaces an installed brelvo package, if any, and
# is removed at the end.
# The checks are functions that check() calls by name, which shellcheck cannot follow.
# shellcheck disable=SC2317
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

build_dir="${BRELVO_PKG_BUILD_DIR:-build-pkg}"
app_id=org.brelvo.Brelvo
icon_sizes=(16 32 48 64 128 256)
mime_types=(application/x-brelvo-project application/x-brelvo-window)
# The libraries the programs are linked with, plus the SVG plugins that draw the icon at run time.
required_depends=(libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6svg6 libqt6charts6)
cjk_font_depend="fonts-wqy-microhei | fonts-noto-cjk"

passed=0
failed=0
installed_by_us=0
work="$(mktemp -d)"
sudo_cmd=()
if [ "$(id -u)" != 0 ]; then sudo_cmd=(sudo); fi

pass() { passed=$((passed + 1)); echo "ok   - $1"; }
fail() { failed=$((failed + 1)); echo "FAIL - $1"; }
# check DESCRIPTION COMMAND...: one counted check; the command's output is shown only on failure.
check() {
  local description=$1
  shift
  if "$@" >"$work/check.out" 2>&1; then
    pass "$description"
  else
    fail "$description"
    sed 's/^/       /' "$work/check.out" | tail -n 40
  fi
}

cleanup() {
  if [ "$installed_by_us" = 1 ]; then
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq brelvo >/dev/null 2>&1
  fi
  rm -rf "$work"
}
trap cleanup EXIT

finish() {
  echo "$passed passed, $failed failed"
  if [ "$failed" -gt 0 ]; then exit 1; fi
  exit 0
}

# A step that everything after it needs: on failure, report and stop.
require() {
  local before=$failed
  check "$@"
  if [ "$failed" -gt "$before" ]; then finish; fi
}

# ---- build ---------------------------------------------------------------------------------------
require "configure a Release build in $build_dir" \
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRELVO_SANITIZE=OFF \
  -DBRELVO_BUILD_TESTS=OFF -DBRELVO_BUILD_BENCH=OFF
require "build brelvo, brelvo-sim and brelvo-run" cmake --build "$build_dir" -j2 --target brelvo brelvo-sim brelvo-run
rm -f "$build_dir"/brelvo_*.deb
require "cpack -G DEB" bash -c "cd '$build_dir' && cpack -G DEB"

debs=("$build_dir"/brelvo_*.deb)
require "cpack made exactly one brelvo package" test "${#debs[@]}" = 1 -a -f "${debs[0]}"
deb="$(cd "$(dirname "${debs[0]}")" && pwd)/$(basename "${debs[0]}")"
echo "     package: $deb"

# ---- contents ------------------------------------------------------------------------------------
expected=(
  /usr/bin/brelvo
  /usr/bin/brelvo-sim
  /usr/bin/brelvo-run
  "/usr/share/applications/$app_id.desktop"
  "/usr/share/metainfo/$app_id.metainfo.xml"
  /usr/share/icons/hicolor/scalable/apps/brelvo.svg
  "/usr/share/mime/packages/$app_id.xml"
)
for size in "${icon_sizes[@]}"; do
  expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/brelvo.png")
done
for type in "${mime_types[@]}"; do
  expected+=("/usr/share/icons/hicolor/scalable/mimetypes/${type/\//-}.svg")
  for size in "${icon_sizes[@]}"; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/mimetypes/${type/\//-}.png")
  done
done

# The paths of the package's files and links, without the leading ".".
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' | sort >"$work/contents"
listed() { grep -qxF "$1" "$work/contents"; }
for path in "${expected[@]}"; do
  check "package holds $path" listed "$path"
done
unexpected() {
  local extra
  extra="$(printf '%s\n' "${expected[@]}" | sort | comm -13 - "$work/contents")"
  if [ -n "$extra" ]; then
    echo "files nobody asked for:"
    echo "$extra"
    return 1
  fi
}
check "package holds no other file" unexpected

dpkg-deb -x "$deb" "$work/root"
stripped() {
  local binary=$1
  if readelf -S "$work/root$binary" | grep -Eq '\.(symtab|debug_info)'; then
    echo "$binary still has its symbol table or debug information"
    return 1
  fi
}
check "brelvo is stripped" stripped /usr/bin/brelvo
check "brelvo-sim is stripped" stripped /usr/bin/brelvo-sim
check "brelvo-run is stripped" stripped /usr/bin/brelvo-run

# Width and height of a PNG, from its header chunk.
png_is_square_of() {
  local file=$1 size=$2 dims
  dims="$(od -An -tu1 -j16 -N8 "$file" | awk '{ printf "%d %d", $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')"
  if [ "$dims" != "$size $size" ]; then
    echo "$file is $dims, expected $size $size"
    return 1
  fi
}
for size in "${icon_sizes[@]}"; do
  check "${size}x${size} icon is ${size} pixels square" \
    png_is_square_of "$work/root/usr/share/icons/hicolor/${size}x${size}/apps/brelvo.png" "$size"
  for type in "${mime_types[@]}"; do
    check "${size}x${size} icon of $type is ${size} pixels square" \
      png_is_square_of "$work/root/usr/share/icons/hicolor/${size}x${size}/mimetypes/${type/\//-}.png" "$size"
  done
done

desktop_file="$work/root/usr/share/applications/$app_id.desktop"
desktop_key() { grep -m1 "^$1=" "$desktop_file" | cut -d= -f2-; }
desktop_entry_ok() {
  local key want got
  for key in Name Comment "Comment\\[zh_CN\\]" Exec Icon Terminal Categories; do
    if [ -z "$(desktop_key "$key")" ]; then echo "missing $key"; return 1; fi
  done
  for want in "Exec=brelvo %f" "Icon=brelvo" "Terminal=false" "Categories=Development;Electronics;" \
    "MimeType=application/x-brelvo-project;"; do
    got="${want%%=*}=$(desktop_key "${want%%=*}")"
    if [ "$got" != "$want" ]; then echo "expected $want, found $got"; return 1; fi
  done
}
check "desktop entry starts brelvo with its icon and a project file, no terminal, in Development and Electronics" desktop_entry_ok
if command -v desktop-file-validate >/dev/null; then
  check "desktop-file-validate accepts the desktop entry" desktop-file-validate "$desktop_file"
else
  echo "skip - desktop-file-validate is not installed"
fi
if command -v appstreamcli >/dev/null; then
  check "appstreamcli validate accepts the metadata" \
    appstreamcli validate --no-net "$work/root/usr/share/metainfo/$app_id.metainfo.xml"
else
  echo "skip - appstreamcli is not installed"
fi

# ---- control fields ------------------------------------------------------------------------------
field() { dpkg-deb --field "$deb" "$1"; }
upstream_version="$(sed -n 's/^project(Brelvo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
field_is() {
  if [ "$(field "$1")" != "$2" ]; then echo "$1 is '$(field "$1")', expected '$2'"; return 1; fi
}
field_set() {
  if [ -z "$(field "$1")" ]; then echo "$1 is empty"; return 1; fi
}
check "package name is brelvo" field_is Package brelvo
check "package version is $upstream_version-1" field_is Version "$upstream_version-1"
check "package section is electronics" field_is Section electronics
check "package has a maintainer" field_set Maintainer
check "package has a description" field_set Description

# Depends is a comma-separated list; each entry is a package or alternatives joined by "|".
field Depends | tr ',' '\n' | sed 's/^ *//; s/ *$//' >"$work/depends"
depends_on() {
  if ! sed 's/ *(.*)//' "$work/depends" | grep -qxF "$1"; then
    echo "Depends: $(field Depends)"
    return 1
  fi
}
for package in "${required_depends[@]}"; do
  check "package depends on $package" depends_on "$package"
done
check "package depends on a CJK font ($cjk_font_depend)" depends_on "$cjk_font_depend"

# ---- install and run -----------------------------------------------------------------------------
install_package() {
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb"
}
require "apt-get install the package" install_package
installed_by_us=1
is_installed() {
  [ "$(dpkg-query -W -f='${Status} ${Version}' brelvo 2>/dev/null)" = "install ok installed $upstream_version-1" ]
}
check "dpkg lists brelvo $upstream_version-1 as installed" is_installed
check "brelvo on the PATH is the installed one" test "$(command -v brelvo)" = /usr/bin/brelvo
for path in "${expected[@]}"; do
  check "installed $path" test -f "$path"
done

# The program must come up and keep running until timeout stops it (exit 124). Settings go to a
# folder of our own, so the run neither reads nor changes the user's last project. Qt's plugin
# log shows which plugins the program really loaded.
runs_until_stopped() {
  local code=0
  mkdir -p "$work/home/config" "$work/home/runtime"
  chmod 700 "$work/home/runtime"
  env HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_RUNTIME_DIR="$work/home/runtime" \
    QT_DEBUG_PLUGINS=1 QT_QPA_PLATFORM=offscreen timeout 5 brelvo >"$work/brelvo.log" 2>&1 || code=$?
  if [ "$code" != 124 ]; then
    echo "brelvo ended by itself with exit code $code"
    grep -v '^qt\.core\.\|^ ' "$work/brelvo.log" | tail -n 20
    return 1
  fi
}
check "installed brelvo starts and keeps running (offscreen)" runs_until_stopped
# Without the SVG icon engine, or with an icon path that does not resolve, the window icon is
# silently blank; Qt only says so in its log.
draws_svg_icons() {
  if ! grep -q 'libqsvgicon\.so.* loaded library' "$work/brelvo.log"; then
    echo "the SVG icon engine plugin was not loaded"
    return 1
  fi
  if grep '^qt\.svg:' "$work/brelvo.log"; then return 1; fi
}
check "installed brelvo loads the SVG icon engine and every SVG icon it asks for" draws_svg_icons

# The installed brelvo answers --version without a display (a window would need one).
app_version() {
  local out
  out="$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb brelvo --version)" || { echo "exit code $?: $out"; return 1; }
  if [ "$out" != "brelvo $upstream_version" ]; then echo "printed: $out"; return 1; fi
}
check "installed brelvo --version prints brelvo $upstream_version without a display" app_version

# ---- file types ----------------------------------------------------------------------------------
# Files as Brelvo writes them (JSON, CR LF line ends), and a ".bp" file of some other program.
mkdir -p "$work/files/demo"
printf '{\r\n    "TreeNodeDataList": [\r\n        {\r\n            "m_strName": "1",\r\n            "m_strPath": "%s",\r\n            "m_strValue": "demo"\r\n        }\r\n    ]\r\n}' \
  "$work/files/demo" >"$work/files/demo/demo.bp"
printf '{\r\n    "m_SaveData": {\r\n    }\r\n}' >"$work/files/demo/demo_1.show"
printf 'solid block\nend\n' >"$work/files/other.bp"
# xdg-mime as a desktop without its own tools uses it: the shared MIME database, and the desktop
# entries' associations; the user's own choices are kept out.
xdg_env=(env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data")
filetype_is() {
  local got
  got="$("${xdg_env[@]}" xdg-mime query filetype "$1")"
  if [ "$got" != "$2" ]; then echo "xdg-mime query filetype $1: '$got', expected '$2'"; return 1; fi
}
filetype_is_not() {
  local got
  got="$("${xdg_env[@]}" xdg-mime query filetype "$1")"
  if [ "$got" = "$2" ]; then echo "xdg-mime query filetype $1: '$got'"; return 1; fi
}
default_is() {
  local got
  got="$("${xdg_env[@]}" xdg-mime query default "$1")"
  if [ "$got" != "$2" ]; then echo "xdg-mime query default $1: '$got', expected '$2'"; return 1; fi
}
if command -v xdg-mime >/dev/null && command -v mimetype >/dev/null; then
  check "a project file is application/x-brelvo-project" \
    filetype_is "$work/files/demo/demo.bp" application/x-brelvo-project
  check "a window file is application/x-brelvo-window" \
    filetype_is "$work/files/demo/demo_1.show" application/x-brelvo-window
  check "another program's .bp file is not claimed" \
    filetype_is_not "$work/files/other.bp" application/x-brelvo-project
  check "brelvo opens projects by default" default_is application/x-brelvo-project "$app_id.desktop"
  # Opened as a file manager opens it: xdg-open runs the desktop entry's command with the file.
  # The started brelvo locks the project beside its file.
  opens_from_file_manager() {
    local lock="$work/files/demo/.demo.bp.lock" _
    mkdir -p "$work/home/runtime"
    chmod 700 "$work/home/runtime"
    "${xdg_env[@]}" DISPLAY=:0 QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/home/runtime" \
      timeout 10 xdg-open "$work/files/demo/demo.bp" >"$work/xdg-open.log" 2>&1 &
    for _ in $(seq 1 80); do
      if [ -e "$lock" ]; then break; fi
      sleep 0.1
    done
    wait
    if [ ! -e "$lock" ]; then
      echo "no brelvo locked the project"
      tail -n 20 "$work/xdg-open.log"
      return 1
    fi
  }
  check "xdg-open on a project starts brelvo with it" opens_from_file_manager
else
  echo "skip - xdg-mime or mimetype is not installed (scripts/install-deps.sh installs them)"
fi

sim_version() {
  local out
  out="$(brelvo-sim --version)" || { echo "exit code $?: $out"; return 1; }
  if [ "$out" != "brelvo-sim $upstream_version" ]; then echo "printed: $out"; return 1; fi
}
check "installed brelvo-sim --version prints brelvo-sim $upstream_version" sim_version

run_version() {
  local out
  out="$(brelvo-run --version)" || { echo "exit code $?: $out"; return 1; }
  if [ "$out" != "brelvo-run $upstream_version" ]; then echo "printed: $out"; return 1; fi
}
check "installed brelvo-run --version prints brelvo-run $upstream_version" run_version

# ---- remove --------------------------------------------------------------------------------------
dpkg -L brelvo >"$work/owned"
remove_package() {
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq brelvo
}
check "apt-get remove the package" remove_package
installed_by_us=0
not_installed() {
  local status
  status="$(dpkg-query -W -f='${Status}' brelvo 2>/dev/null)"
  case "$status" in
    "" | "deinstall ok config-files" | "unknown ok not-installed") return 0 ;;
    *) echo "status after removal: $status"; return 1 ;;
  esac
}
check "dpkg no longer lists brelvo as installed" not_installed
# Folders such as /usr/share/icons belong to other packages too; every file and link must go.
nothing_left() {
  local path left=0
  while IFS= read -r path; do
    if [ -L "$path" ] || { [ -e "$path" ] && [ ! -d "$path" ]; }; then
      echo "left behind: $path"
      left=1
    fi
  done <"$work/owned"
  return "$left"
}
check "no file of the package is left behind" nothing_left
owned_all_expected() {
  local path
  for path in "${expected[@]}"; do
    grep -qxF "$path" "$work/owned" || { echo "dpkg -L did not list $path"; return 1; }
  done
}
check "dpkg -L listed every installed file before removal" owned_all_expected
if command -v xdg-mime >/dev/null && command -v mimetype >/dev/null; then
  check "after removal a project file is no longer application/x-brelvo-project" \
    filetype_is_not "$work/files/demo/demo.bp" application/x-brelvo-project
  check "after removal nothing opens projects" default_is application/x-brelvo-project ""
fi

finish
