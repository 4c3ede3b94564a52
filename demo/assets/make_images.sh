#!/usr/bin/env bash
# Makes the demo's images, small 8-bit palette BMP files, into demo/data/:
#   Loading.bmp     the loading screen: "Loading" on the colour of entry 0
#   Background.bmp  a 32x32 tile that repeats seamlessly in both directions
#   Sprite.bmp      16x16, black around it (the colour key: transparent)
#   Glow.bmp        64x16 bands of entries 1-16, for recolouring with setColorIndex
# Every image that must draw opaque carries an unused pure black entry, since
# loading makes the entry nearest to black transparent.
set -euo pipefail
out=$(cd "$(dirname "$0")/../data" && pwd)
exec perl - "$out" <<'PERL'
use strict;
use warnings;
my $out = shift;

# bmp(NAME, WIDTH, HEIGHT, [palette as [r, g, b] ...], sub(x, y) -> index)
sub bmp {
    my ($name, $w, $h, $palette, $pixel) = @_;
    my $stride = ($w + 3) & ~3;
    my $pixels = '';
    for (my $y = $h - 1; $y >= 0; --$y) {  # bottom row first
        $pixels .= pack('C*', map { $pixel->($_, $y) } 0 .. $w - 1) . ("\0" x ($stride - $w));
    }
    my $colours = join '', map { pack('C4', $_->[2], $_->[1], $_->[0], 0) } @$palette;
    my $offset = 14 + 40 + length $colours;
    open my $f, '>:raw', "$out/$name.bmp" or die "$out/$name.bmp: $!\n";
    print $f pack('A2 V v v V', 'BM', $offset + length $pixels, 0, 0, $offset);
    print $f pack('V l l v v V V l l V V', 40, $w, $h, 1, 8, 0, length $pixels, 2835, 2835, scalar @$palette, 0);
    print $f $colours, $pixels;
    close $f or die "$out/$name.bmp: $!\n";
}

# "Loading" in a 5x9 pixel font, drawn twice its size with a shadow.
my %glyph = (
    L => ['1....', '1....', '1....', '1....', '1....', '1....', '11111', '.....', '.....'],
    o => ['.....', '.....', '.111.', '1...1', '1...1', '1...1', '.111.', '.....', '.....'],
    a => ['.....', '.....', '.111.', '....1', '.1111', '1...1', '.1111', '.....', '.....'],
    d => ['....1', '....1', '.1111', '1...1', '1...1', '1...1', '.1111', '.....', '.....'],
    i => ['..1..', '.....', '.11..', '..1..', '..1..', '..1..', '.111.', '.....', '.....'],
    n => ['.....', '.....', '1111.', '1...1', '1...1', '1...1', '1...1', '.....', '.....'],
    g => ['.....', '.....', '.1111', '1...1', '1...1', '.1111', '....1', '1...1', '.111.'],
);
my @text = split //, 'Loading';
sub ink {
    my ($x, $y) = @_;  # in font pixels
    return 0 if $x < 0 || $y < 0 || $y >= 9;
    my ($c, $col) = (int($x / 6), $x % 6);
    return 0 if $c >= @text || $col == 5;
    return substr($glyph{$text[$c]}[$y], $col, 1) eq '1';
}
bmp('Loading', 100, 30, [[16, 24, 48], [240, 230, 200], [70, 80, 120], [0, 0, 0]], sub {
    my ($x, $y) = @_;
    my ($fx, $fy) = (int(($x - 8) / 2), int(($y - 6) / 2));
    return 0 if $x < 8 || $y < 6;
    return 1 if ink($fx, $fy);
    return 2 if ink(int(($x - 9) / 2), int(($y - 7) / 2)) && $x >= 9 && $y >= 7;
    return 0;
});

# Diagonal stripes and a dot every 8 pixels; 32 is a multiple of both, so it tiles.
bmp('Background', 32, 32, [[34, 62, 44], [44, 84, 58], [92, 140, 96], [0, 0, 0]], sub {
    my ($x, $y) = @_;
    return 2 if $x % 8 == 3 && $y % 8 == 3;
    return int((($x + $y) % 32) / 8) % 2;
});

# A round creature: body, darker rim, two eyes; black (transparent) outside.
bmp('Sprite', 16, 16, [[0, 0, 0], [250, 190, 60], [170, 100, 20], [255, 255, 255], [30, 30, 60]], sub {
    my ($x, $y) = @_;
    my $d = ($x - 7.5) ** 2 + ($y - 8.5) ** 2;
    return 0 if $d > 7.5 ** 2;
    return 4 if ($x == 5 || $x == 10) && $y == 6;
    return 3 if ($x >= 4 && $x <= 6 || $x >= 9 && $x <= 11) && $y >= 5 && $y <= 7;
    return 2 if $d > 6 ** 2;
    return 1;
});

# Sixteen bands of four columns; entry 0 is black and unused, so nothing is transparent.
my @glow = ([0, 0, 0]);
push @glow, [16 * $_ - 1, 64 + 8 * $_, 255 - 12 * $_] for 1 .. 16;
bmp('Glow', 64, 16, \@glow, sub { my ($x, $y) = @_; 1 + int($x / 4) });
PERL
