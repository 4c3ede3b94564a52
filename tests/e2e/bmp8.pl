#!/usr/bin/perl
# Writes an 8-bit palette BMP from a text picture on standard input:
#   line 1: width height
#   line 2: the palette, colours as RRGGBB separated by blanks (at most 36)
#   then one line per row, top first: a character per pixel, 0-9 then a-z,
#   the palette index.
# Usage: perl bmp8.pl OUT.bmp < picture
use strict;
use warnings;

my $out = shift or die "usage: bmp8.pl OUT.bmp < picture\n";
my ($w, $h) = split ' ', scalar <STDIN>;
my @palette = split ' ', scalar <STDIN>;
my @rows;
while (my $line = <STDIN>) {
    chomp $line;
    next if $line eq '';
    push @rows, $line;
}
die "expected $h rows, got " . scalar(@rows) . "\n" unless @rows == $h;
my $stride = ($w + 3) & ~3;
my $pixels = '';
for my $row (reverse @rows) {
    die "row '$row' is not $w wide\n" unless length($row) == $w;
    $pixels .= pack('C*', map { my $i = index('0123456789abcdefghijklmnopqrstuvwxyz', $_);
                                die "bad pixel '$_'\n" if $i < 0 || $i >= @palette; $i } split //, $row);
    $pixels .= "\0" x ($stride - $w);
}
my $colours = join '', map { pack('C4', hex(substr($_, 4, 2)), hex(substr($_, 2, 2)), hex(substr($_, 0, 2)), 0) } @palette;
my $offset = 14 + 40 + length $colours;
open my $f, '>:raw', $out or die "$out: $!\n";
print $f pack('A2 V v v V', 'BM', $offset + length $pixels, 0, 0, $offset);
print $f pack('V l l v v V V l l V V', 40, $w, $h, 1, 8, 0, length $pixels, 2835, 2835, scalar @palette, 0);
print $f $colours, $pixels;
close $f or die "$out: $!\n";
