#!/usr/bin/env bash
# Installing into a temporary prefix: both programs, the converters, the
# manual pages and the window module land under it, and the installed
# programs run from there: they tell their version (the converters the
# same one), draw a picture or convert a deck,
# and find the window module in its installed place. Called with the build
# folder.
set -u
source "$(dirname "$0")/../support/script_checks.sh"
prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; fail "cmake --install failed"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

for program in kalmur kalmur1; do
  [ -x "$prefix/bin/$program" ] || fail "no $prefix/bin/$program"
  page=$prefix/share/man/man1/$program.1
  for section in NAME SYNOPSIS OPTIONS 'THE PATTERN FILE' KEYS ENVIRONMENT 'EXIT STATUS'; do
    grep -q "^\.SH $section\$" "$page" 2>/dev/null || fail "$page: no section $section"
  done
  grep -q "^\.B $program\$" "$page" 2>/dev/null || fail "$page: not about $program"
  grep -q '@' "$page" 2>/dev/null && fail "$page: a placeholder was left: $(grep '@' "$page" | head -n 1)"

  [ "$("$prefix/bin/$program" --version)" = "$program $version" ] || fail "$program --version is not '$program $version'"

  (cd "$tmp" && "$prefix/bin/$program" --batch "$source_dir/examples/dipole_free_space.pat" >"$tmp/out" 2>"$tmp/err")
  status=$?
  [ "$status" -eq 0 ] || fail "installed $program: exit status $status; $(cat "$tmp/err")"
  [ -s "$tmp/dipole_free_space.png" ] || fail "installed $program: no dipole_free_space.png"
  rm -f "$tmp/dipole_free_space.png"
done

# One version for every program.
[ "$("$prefix/bin/nec2pat" --version)" = "nec2pat $version" ] || fail "nec2pat --version is not 'nec2pat $version'"

# The converter, its manual page, and a conversion from where it was installed.
[ "$("$prefix/bin/kalmur-convert" --version)" = "kalmur-convert $version" ] ||
  fail "kalmur-convert --version is not 'kalmur-convert $version'"
page=$prefix/share/man/man1/kalmur-convert.1
for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT 'EXIT STATUS'; do
  grep -q "^\.SH $section\$" "$page" 2>/dev/null || fail "$page: no section $section"
done
grep -q '@' "$page" 2>/dev/null && fail "$page: a placeholder was left: $(grep '@' "$page" | head -n 1)"
if command -v nec2c >/dev/null; then
  "$prefix/bin/kalmur-convert" -o "$tmp/deck.pat" "$source_dir/tests/convert/decks/dipole_free_space.nec" 2>"$tmp/err" ||
    fail "the installed kalmur-convert did not convert a deck: $(cat "$tmp/err")"
fi

# The module is found where it was installed: without a display the
# window library itself is what fails, not the loading of the module.
if [ -f "$build/kalmur_window.so" ]; then
  modules=("$prefix"/lib*/kalmur/kalmur_window.so)
  [ -f "${modules[0]}" ] || fail "no kalmur_window.so under $prefix/lib*/kalmur"
  (cd "$tmp" && env -u DISPLAY -u WAYLAND_DISPLAY KALMUR_DISPLAY=window "$prefix/bin/kalmur" -o k.png nosuch.pat \
    </dev/null >/dev/null 2>"$tmp/err")
  grep -q '^kalmur: no window (video: ' "$tmp/err" ||
    fail "the installed kalmur did not load its window module: $(cat "$tmp/err")"
fi

end_with_tally "install"
