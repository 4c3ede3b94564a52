#!/usr/bin/env bash
# Makes demo/data/Music/demo.ogg, the demo's looping tune: eight bars of a
# plucked melody over a soft bass, 22050 Hz mono Ogg Vorbis (about 8 s).
# Needs sox with its Ogg Vorbis format (libsox-fmt-all). -R keeps the output
# the same from run to run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/data/Music/demo.ogg"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

beat=0.25 # seconds per eighth note
melody=(E4 G4 A4 B4 A4 G4 E4 D4  E4 G4 A4 C5 B4 A4 G4 A4
        B4 D5 E5 D5 B4 A4 G4 E4  D4 E4 G4 A4 G4 E4 D4 E4)
bass=(E2 E2 C2 C2 G2 G2 D2 D2)

n=0
for note in "${melody[@]}"; do
  sox -R -n -r 22050 -c 1 "$work/m$(printf %02d $n).wav" synth $beat pluck "$note" fade 0 $beat 0.05 vol 0.5
  n=$((n + 1))
done
n=0
for note in "${bass[@]}"; do
  sox -R -n -r 22050 -c 1 "$work/b$n.wav" synth 1.0 triangle "$note" fade 0.02 1.0 0.1 vol 0.35
  n=$((n + 1))
done
sox -R "$work"/m*.wav "$work/melody.wav"
sox -R "$work"/b?.wav "$work/bass.wav"
mkdir -p "$(dirname "$out")"
sox -R -m "$work/melody.wav" "$work/bass.wav" -C 0 "$out" norm -3
echo "wrote $out"
