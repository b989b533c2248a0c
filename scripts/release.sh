#!/usr/bin/env bash
# Makes the authors' downloads from the optimised builds (build/release and
# build/win64), into dist/ unless told otherwise:
#   Diascope-Studio-X.Y.Z.msi             the Studio, player, Windows packer, manual
#   diascope-studio-X.Y.Z-portable.zip    the same programs, to unpack anywhere
#   diascope-pack_X.Y.Z_amd64.deb         the native packer with the player inside
#   SHA256SUMS
# X.Y.Z is the CMake project version. The same commit gives the same bytes:
# every time inside comes from SOURCE_DATE_EPOCH (default: the commit's time).
#   scripts/release.sh [--out DIR] [--no-build] [--sign CERT.pfx [--sign-password-file FILE]]
# --no-build packages what the build trees hold; --sign signs the Studio, the
# Windows packer and the MSI (password as the packer's --sign takes it: the
# file's first line, or DIASCOPE_SIGN_PASSWORD).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

out=dist build=1 sign= password_file=
while (($#)); do
  case $1 in
    --out) out=$2; shift ;;
    --no-build) build=0 ;;
    --sign) sign=$(realpath "$2"); shift ;;
    --sign-password-file) password_file=$(realpath "$2"); shift ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "release.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
  shift
done
[ -z "$password_file" ] || [ -n "$sign" ] || { echo "release.sh: --sign-password-file without --sign" >&2; exit 2; }

version=$(sed -n 's/^project(Diascope VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "release.sh: no project version in CMakeLists.txt" >&2; exit 1; }
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export TZ=UTC LC_ALL=C
umask 022

if ((build)); then
  scripts/setup.sh
  scripts/build.sh release win64:diascope,diascope-pack,diascope-studio
fi
for f in build/release/diascope-pack build/release/diascope-stamp build/win64/diascope.exe \
         build/win64/diascope-pack.exe build/win64/diascope-studio.exe; do
  [ -f "$f" ] || { echo "release.sh: $f is missing; run without --no-build" >&2; exit 1; }
done
built=$(build/release/diascope-pack --version)
[ "$built" = "diascope-pack $version (native build)" ] ||
  { echo "release.sh: build/release holds '$built', not version $version" >&2; exit 1; }

stage=$(mktemp -d "${TMPDIR:-/tmp}/diascope-release.XXXXXX")
trap 'rm -rf "$stage"' EXIT
mkdir -p "$out"
out=$(realpath "$out")
rm -f "$out"/Diascope-Studio-*.msi "$out"/diascope-studio-*-portable.zip "$out"/diascope-pack_*_amd64.deb \
  "$out"/SHA256SUMS
stamp() { find "$@" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +; }
# A name-based code under the Studio package's own namespace: the same name,
# the same code.
uuid() {
  /usr/bin/python3 -c 'import sys, uuid; print("{%s}" % str(uuid.uuid5(uuid.UUID(sys.argv[1]), sys.argv[2])).upper())' \
    7A6D8CFA-2F51-4615-92E1-82A45E9615F8 "$1"
}
at_commit_time() { faketime -f "$(date -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S')" "$@"; }

sign_file() {  # in, out
  local args=(osslsigncode sign -pkcs12 "$sign" -readpass - -h sha256 -time "$SOURCE_DATE_EPOCH" -in "$1" -out "$2")
  if [ -n "$password_file" ]; then
    head -n 1 "$password_file" | tr -d '\r\n' | "${args[@]}" >/dev/null
  else
    printf '%s' "${DIASCOPE_SIGN_PASSWORD:-}" | "${args[@]}" >/dev/null
  fi || { echo "release.sh: signing $(basename "$1") with $sign failed (osslsigncode's message above)" >&2; exit 1; }
}

# The Windows programs and the manual, as both Windows downloads hold them.
windows=$stage/windows
mkdir -p "$windows/docs"
cp build/win64/diascope.exe "$windows/"  # stripped at its link; its host header stays as stamped
for program in diascope-studio diascope-pack; do
  x86_64-w64-mingw32-strip -o "$windows/$program.exe" "build/win64/$program.exe"
  if [ -n "$sign" ]; then
    sign_file "$windows/$program.exe" "$windows/$program.signed.exe"
    mv "$windows/$program.signed.exe" "$windows/$program.exe"
  fi
done
cp docs/studio.png "$windows/docs/"
/usr/bin/python3 - README.md "$windows/README.html" <<'EOF'
import sys
import markdown
with open(sys.argv[1], encoding="utf-8") as f:
    body = markdown.markdown(f.read(), extensions=["tables", "fenced_code", "toc"])
style = ("body{font-family:sans-serif;max-width:52em;margin:2em auto;padding:0 1em;line-height:1.4}"
         "table{border-collapse:collapse}td,th{border:1px solid #bbb;padding:.2em .5em}"
         "pre{background:#f4f4f4;padding:.5em;overflow:auto}img{max-width:100%}")
with open(sys.argv[2], "w", encoding="utf-8", newline="\n") as f:
    f.write('<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n<title>Diascope</title>\n'
            "<style>%s</style>\n</head>\n<body>\n%s\n</body>\n</html>\n" % (style, body))
EOF
chmod 644 "$windows"/* "$windows"/docs/*
chmod 755 "$windows/docs"
stamp "$windows"

# The Windows Installer package.
msi_stage=$stage/msi
cp -a "$windows" "$msi_stage"
cp packaging/studio.wxs "$msi_stage/"
msi=$out/Diascope-Studio-$version.msi
# wixl orders its string pool by where its strings lie in memory: without
# address randomisation they lie in the same places each run.
(cd "$msi_stage" && at_commit_time setarch x86_64 -R wixl --arch x64 -D Version="$version" \
   -D ProductCode="$(uuid "product $version")" -o package.msi studio.wxs)
# wixl gives every package a random package code: it is made from the version
# and the commit's time, as the package's bytes are.
at_commit_time msibuild "$msi_stage/package.msi" -s "Diascope Studio" "Diascope" "x64;1033" \
  "$(uuid "package $version $SOURCE_DATE_EPOCH")"
if [ -n "$sign" ]; then
  sign_file "$msi_stage/package.msi" "$msi"
else
  cp "$msi_stage/package.msi" "$msi"
fi

# The portable zip: fixed times (UTC), names in order, no extra attributes.
zip_stage=$stage/zip
folder=diascope-studio-$version
mkdir -p "$zip_stage"
cp -a "$windows" "$zip_stage/$folder"
zip=$out/diascope-studio-$version-portable.zip
(cd "$zip_stage" && find "$folder" | sort | zip -X -q -9 "$zip" -@)

# The Debian package.
deb=$stage/deb
package=$deb/root
mkdir -p "$package/DEBIAN" "$package/usr/bin" "$package/usr/lib/diascope" "$package/usr/share/man/man1" \
  "$package/usr/share/bash-completion/completions" "$package/usr/share/doc/diascope-pack"
for program in diascope-pack diascope-stamp; do
  strip --remove-section=.comment --remove-section=.note -o "$package/usr/bin/$program" "build/release/$program"
done
install -m 644 build/win64/diascope.exe "$package/usr/lib/diascope/"
help2man -N --no-discard-stderr -n "make a self-installing slide-show screen saver for Windows" \
  "$package/usr/bin/diascope-pack" | gzip -9n >"$package/usr/share/man/man1/diascope-pack.1.gz"
install -m 644 packaging/diascope-pack.bash-completion "$package/usr/share/bash-completion/completions/diascope-pack"
install -m 644 packaging/copyright "$package/usr/share/doc/diascope-pack/copyright"
printf 'diascope-pack (%s) unstable; urgency=medium\n\n  * Release %s.\n\n -- %s  %s\n' "$version" "$version" \
  "$(sed -n 's/^Maintainer: //p' packaging/control)" "$(date -R -d "@$SOURCE_DATE_EPOCH")" |
  gzip -9n >"$package/usr/share/doc/diascope-pack/changelog.gz"
chmod 644 "$package/usr/share/doc/diascope-pack/changelog.gz" "$package/usr/share/man/man1/diascope-pack.1.gz"
# dpkg-shlibdeps reads a source package's control file: a tiny one does.
mkdir -p "$deb/debian"
printf 'Source: diascope\n\nPackage: diascope-pack\nArchitecture: amd64\n' >"$deb/debian/control"
depends=$(cd "$deb" && dpkg-shlibdeps -O root/usr/bin/diascope-pack root/usr/bin/diascope-stamp 2>/dev/null |
          sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "release.sh: dpkg-shlibdeps found no dependencies" >&2; exit 1; }
size=$(du -sk --exclude=DEBIAN "$package" | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@SIZE@/$size/" -e "s/@DEPENDS@/$depends/" packaging/control \
  >"$package/DEBIAN/control"
(cd "$package" && find usr -type f | sort | xargs md5sum >DEBIAN/md5sums)
chmod 644 "$package/DEBIAN/control" "$package/DEBIAN/md5sums"
stamp "$package"
dpkg-deb --root-owner-group -Zxz --build "$package" "$out/diascope-pack_${version}_amd64.deb" >/dev/null

(cd "$out" && sha256sum "Diascope-Studio-$version.msi" "diascope-studio-$version-portable.zip" \
   "diascope-pack_${version}_amd64.deb" >SHA256SUMS)
echo "release $version in $out:"
(cd "$out" && ls -l --time-style=+ Diascope-Studio-*.msi diascope-studio-*-portable.zip diascope-pack_*.deb SHA256SUMS |
   awk '{print "  " $NF ": " $5 " bytes"}')
