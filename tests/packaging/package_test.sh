#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and builds its .deb, then
# checks both as an operator would meet them: the file list, the desktop
# entry and AppStream record (validated), the man pages (read with man), the
# installed and the unpacked programs (run), and the package's fields.
#   package_test.sh BUILD_DIR SOURCE_DIR VERSION GUI(ON|OFF)
set -uo pipefail
build=$1 source=$2 version=$3 gui=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME=$scratch/config XDG_STATE_HOME=$scratch/state XDG_CACHE_HOME=$scratch/cache
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The expected files below the prefix, sorted.
expected_files() {
    grep -v '^#' "$source/tests/packaging/installed_files.txt" | while read -r path only; do
        [[ -z $only || $gui == ON ]] && echo "$path"
    done | LC_ALL=C sort
}

files_below() {
    (cd "$1" && find . -type f -o -type l) | sed 's|^\./||' | LC_ALL=C sort
}

# --- Install -----------------------------------------------------------------
root=$scratch/root
if ! DESTDIR=$root cmake --install "$build" --prefix /usr >"$scratch/install.log" 2>&1; then
    cat "$scratch/install.log" >&2
    echo "FAIL: cmake --install" >&2
    exit 1
fi
usr=$root/usr
[[ $(ls -A "$root") == usr ]] || fail "installed outside the prefix: $(ls -A "$root")"
diff <(expected_files) <(files_below "$usr") >"$scratch/files.diff" ||
    fail "installed files differ from tests/packaging/installed_files.txt (< expected, > installed):
$(cat "$scratch/files.diff")"

out=$("$usr/bin/halyard-cli" --version 2>&1)
[[ $out == "halyard-cli $version" ]] || fail "installed halyard-cli --version: '$out'"

# --- Desktop entry, icons, AppStream -----------------------------------------
if [[ $gui == ON ]]; then
    desktop=$(ls "$usr"/share/applications/*.desktop)
    id=$(basename "$desktop" .desktop)
    out=$(desktop-file-validate "$desktop" 2>&1)
    [[ $? == 0 && -z $out ]] || fail "desktop-file-validate: $out"
    metainfo=$usr/share/metainfo/$id.metainfo.xml
    out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"

    # The entry starts an installed program and names the installed icon.
    grep -qx "Exec=halyard" "$desktop" || fail "desktop entry: Exec is not halyard"
    grep -qx "Icon=$id" "$desktop" || fail "desktop entry: Icon is not $id"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
        fail "metainfo: no launchable $id.desktop"
    grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo: no release $version"

    for size in 48 256; do
        png=$usr/share/icons/hicolor/${size}x${size}/apps/$id.png
        got=$(python3 -c 'import struct, sys
data = open(sys.argv[1], "rb").read(24)
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
print("%dx%d" % struct.unpack(">II", data[16:24]))' "$png" 2>&1)
        [[ $got == "${size}x${size}" ]] || fail "$png: $got"
    done
fi

# --- Man pages ---------------------------------------------------------------
for page in "$usr"/share/man/man1/*.1.gz; do
    program=$(basename "$page" .1.gz)
    text=$(MANPAGER=cat MANWIDTH=80 man --warnings -l "$page" 2>"$scratch/man.err")
    status=$?
    [[ $status == 0 && ! -s $scratch/man.err ]] ||
        fail "man -l $program: exit $status, $(cat "$scratch/man.err")"
    headings=(NAME SYNOPSIS DESCRIPTION OPTIONS EXAMPLES "SEE ALSO")
    case $program in
        halyard) headings+=("EXIT STATUS" ENVIRONMENT FILES) ;;
        halyard-cli) headings+=(COMMANDS ENVIRONMENT FILES) ;;
        halyard-cpe-sim) headings+=("EXIT STATUS") ;;
    esac
    for heading in "${headings[@]}"; do
        grep -q "^$heading" <<<"$text" || fail "man $program: no $heading section"
    done
    grep -q "$program $version" <<<"$text" || fail "man $program: does not name version $version"
done
# Every command halyard-cli has, with its own options, is on its page.
cli_page=$(MANPAGER=cat MANWIDTH=200 man -l "$usr/share/man/man1/halyard-cli.1.gz" 2>/dev/null)
for command in $("$usr/bin/halyard-cli" --help | sed -n '/^Subcommands:/,/^$/s/^  \([a-z-]*\) .*/\1/p'); do
    grep -q "^   halyard-cli $command\$" <<<"$cli_page" || fail "man halyard-cli: no section for $command"
done
grep -q -- "--cpe-address-from-last-inform" <<<"$cli_page" || fail "man halyard-cli: device set's options missing"
grep -q "Exit codes:" <<<"$cli_page" || fail "man halyard-cli: no exit codes"

# --- The .deb ----------------------------------------------------------------
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/deb" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    echo "FAIL: cpack -G DEB" >&2
    exit 1
fi
deb=$(ls "$scratch"/deb/*.deb)
info=$(dpkg-deb -I "$deb")
field() { sed -n "s/^ $1: //p" <<<"$info"; }
[[ $(field Package) == halyard ]] || fail "deb Package: $(field Package)"
[[ $(field Version) == "$version-1" ]] || fail "deb Version: $(field Version)"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "deb Architecture: $(field Architecture)"
[[ $(field Section) == net ]] || fail "deb Section: $(field Section)"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "deb Maintainer: $(field Maintainer)"
grep -q "^ Description: .\+" <<<"$info" && grep -q "^  [A-Za-z]" <<<"$info" ||
    fail "deb Description: no summary and long description"
depends=$(field Depends)
needed=(libc6 libstdc++6 libcurl4 libmicrohttpd12 libsqlite3-0)
[[ $gui == ON ]] && needed+=(libqt6core6 libqt6widgets6 libqt6svg6)
for package in "${needed[@]}"; do
    [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] ||
        fail "deb Depends lacks $package: $depends"
done

# Nothing outside /usr, and the same files as the install.
dpkg-deb -c "$deb" | awk '{ print $6 }' >"$scratch/deb.list"
outside=$(grep -v -e '^\./$' -e '^\./usr/' "$scratch/deb.list")
[[ -z $outside ]] || fail "deb holds files outside /usr: $outside"
unpacked=$scratch/unpacked
dpkg-deb -x "$deb" "$unpacked"
diff <(expected_files) <(files_below "$unpacked/usr") >"$scratch/deb.diff" ||
    fail "deb files differ from tests/packaging/installed_files.txt:
$(cat "$scratch/deb.diff")"

# The unpacked programs run, stripped of the build's debug information.
out=$("$unpacked/usr/bin/halyard-cli" --help 2>&1)
[[ $? == 0 && $out == *"Usage: halyard-cli [OPTIONS] SUBCOMMAND"* ]] ||
    fail "unpacked halyard-cli --help: $out"
for program in "$unpacked"/usr/bin/*; do
    readelf -S "$program" | grep -q '\.debug_info' && fail "$program: not stripped"
done
if [[ $gui == ON ]]; then
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$unpacked/usr/bin/halyard" 2>&1)
    [[ $? == 1 && $out == "Halyard needs a graphical display"* ]] ||
        fail "unpacked halyard without a display: $out"
fi

echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes, Installed-Size $(field Installed-Size) KiB"
echo "package: Depends: $depends"
((failures == 0)) && echo "package: all passed"
((failures == 0))
