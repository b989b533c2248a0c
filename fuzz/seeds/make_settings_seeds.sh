#!/usr/bin/env bash
# Seeds for settings_record_fuzz: type byte, presence byte, 20 bytes of
# defaults, then the stored value. A valid record, one with a wrong magic, a
# short one and one of another type.
set -euo pipefail
dir=${1:?usage: make_settings_seeds.sh DIR}
mkdir -p "$dir"
defaults='\x00\x00\x00\x00\x14\x00\x00\x00\x0a\x00\x00\x00\x70\x00\x03\x01\x00\x00\x00\x00'
record='\xe4\xe0\x30\x01\x6d\xb1\x8c\xaf\x32\x00\x00\x00\x3c\x00\x00\x00\x7b\x00\x08\x03\x01\xaa\xbb\xcc'
printf "\x03\x03${defaults}${record}" >"$dir/valid"
printf "\x03\x03${defaults}\xe5${record:4}" >"$dir/wrong-magic"
printf "\x03\x03${defaults}\xe4\xe0\x30\x01" >"$dir/short"
printf "\x04\x03${defaults}${record}" >"$dir/dword"
printf "\x03\x01${defaults}" >"$dir/no-value"
