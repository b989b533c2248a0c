#!/usr/bin/env bash
# Seeds for show_options_fuzz: blocks as the packer writes them (with and
# without the monitor mode and the motion, values a later player may add), one
# with a field this player does not know, one followed by other bytes, and the
# ways a block is ignored (another version, cut short, a field past its length,
# a field given twice).
set -euo pipefail
dir=${1:?usage: make_show_options_seeds.sh DIR}
mkdir -p "$dir"
printf 'DsOp\x01\x03\x00\x01\x01\x01' >"$dir/whole"
printf 'DsOp\x01\x03\x00\x01\x01\x00' >"$dir/classic"
printf 'DsOp\x01\x06\x00\x01\x01\x01\x02\x01\x02' >"$dir/whole-each"
printf 'DsOp\x01\x06\x00\x02\x01\x01\x01\x01\x00' >"$dir/same-then-classic"
printf 'DsOp\x01\x03\x00\x02\x01\x07' >"$dir/later-monitor-mode"
printf 'DsOp\x01\x09\x00\x01\x01\x01\x02\x01\x02\x03\x01\x01' >"$dir/whole-each-smooth"
printf 'DsOp\x01\x06\x00\x03\x01\x00\x01\x01\x00' >"$dir/classic-motion-first"
printf 'DsOp\x01\x03\x00\x03\x01\x05' >"$dir/later-motion"
printf 'DsOp\x01\x06\x00\x03\x01\x01\x03\x01\x01' >"$dir/motion-twice"
printf 'DsOp\x01\x08\x00\x07\x03abc\x01\x01\x01' >"$dir/unknown-field"
printf 'DsOp\x01\x03\x00\x01\x01\x01\x30\x82\x05\x00' >"$dir/then-signature"
printf 'DsOp\x01\x00\x00' >"$dir/no-fields"
printf 'DsOp\x02\x03\x00\x01\x01\x01' >"$dir/next-version"
printf 'DsOp\x01\x03\x00\x01\x01' >"$dir/cut"
printf 'DsOp\x01\x03\x00\x01\x05\x01' >"$dir/field-past-length"
# Random order and pairs as the packer writes them, captions and a clock, and
# values a later player may add.
printf 'DsOp\x01\x0f\x00\x01\x01\x01\x02\x01\x02\x03\x01\x01\x04\x01\x01\x05\x01\x01' >"$dir/shuffle-pairs"
printf 'DsOp\x01\x0c\x00\x06\x01\x02\x07\x01\x03\x08\x01\x02\x09\x01\x01' >"$dir/caption-clock"
printf 'DsOp\x01\x0c\x00\x04\x01\x07\x05\x01\x07\x06\x01\x09\x08\x01\x09' >"$dir/later-order-caption-clock"
printf 'DsOp\x01\x06\x00\x06\x01\x01\x06\x01\x01' >"$dir/caption-twice"
