#!/usr/bin/env bash
# Builds the Debian package from this build folder and checks what a user
# gets: the paths it installs, valid menu entries, and every program's
# --version giving the package's version.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack -G DEB"; }
debs=("$work"/out/plateforge_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one plateforge_<version>_<arch>.deb, got: ${debs[*]}"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
[ "$(basename "$deb")" = "plateforge_${version}_${arch}.deb" ] || fail "file name $(basename "$deb")"
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "Depends does not come from the shared libraries"

dpkg-deb -c "$deb" | awk '{ print $6 ($7 == "->" ? " -> " $8 : "") }' >"$work/contents"
want=(
  "./opt/plateforge/plateforge" "./opt/plateforge/plateforge-cli" "./opt/plateforge/scriptdeck"
  "./usr/bin/plateforge -> /opt/plateforge/plateforge"
  "./usr/bin/plateforge-cli -> /opt/plateforge/plateforge-cli"
  "./usr/bin/scriptdeck -> /opt/plateforge/scriptdeck"
  "./usr/share/applications/plateforge.desktop" "./usr/share/applications/scriptdeck.desktop"
  "./usr/share/icons/hicolor/48x48/apps/plateforge.png" "./usr/share/icons/hicolor/64x64/apps/plateforge.png"
  "./usr/share/icons/hicolor/128x128/apps/plateforge.png" "./usr/share/icons/hicolor/scalable/apps/plateforge.svg"
  "./usr/share/icons/hicolor/32x32/apps/scriptdeck.png" "./usr/share/icons/hicolor/48x48/apps/scriptdeck.png"
  "./usr/share/icons/hicolor/64x64/apps/scriptdeck.png" "./usr/share/icons/hicolor/scalable/apps/scriptdeck.svg"
  "./usr/share/man/man1/plateforge-cli.1.gz"
)
for path in "${want[@]}"; do
  grep -qxF "$path" "$work/contents" || fail "the package lacks $path"
done
# The programs' folder is no studio: users' photos and previews never go there.
if grep -qE '^\./opt/plateforge/(Photos|Output|Background|Data|Styles)' "$work/contents"; then
  fail "the package ships studio folders in /opt/plateforge"
fi

dpkg-deb -x "$deb" "$work/root"
for entry in "$work"/root/usr/share/applications/*.desktop; do
  desktop-file-validate "$entry" || fail "$entry is not a valid desktop entry"
done
grep -qx 'Exec=plateforge' "$work/root/usr/share/applications/plateforge.desktop" || fail "Exec of plateforge.desktop"
grep -qx 'Icon=scriptdeck' "$work/root/usr/share/applications/scriptdeck.desktop" || fail "Icon of scriptdeck.desktop"
zcat "$work/root/usr/share/man/man1/plateforge-cli.1.gz" | grep -q '^\.TH PLATEFORGE-CLI' || fail "manual page"

for program in plateforge plateforge-cli scriptdeck; do
  got=$(env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/opt/plateforge/$program" --version)
  [ "$got" = "$program $version" ] || fail "$program --version printed '$got', want '$program $version'"
done
echo "package $(basename "$deb") checked"
