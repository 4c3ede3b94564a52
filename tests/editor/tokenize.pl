# tokenize.pl GRAMMAR FILE: prints each character run of FILE with the scopes
# a TextMate engine gives it, one "text<TAB>scope scope ..." line per run. A
# small engine of its own (first match wins, earliest position first; a rule's
# end beats its patterns at the same position; \N in an end refers to the
# begin's captures), enough to check the grammar's rules without an editor.
use strict;
use warnings;
use JSON::PP;

my ($grammar_file, $source_file) = @ARGV;
sub slurp { local $/; open my $f, '<', $_[0] or die "$_[0]: $!\n"; my $t = <$f>; close $f; $t }
my $g = decode_json(slurp($grammar_file));
my $repo = $g->{repository};

sub expand {
    my @out;
    for my $p (@{ $_[0] }) {
        if (my $inc = $p->{include}) {
            if ($inc eq '$self') { push @out, expand($g->{patterns}); next }
            $inc =~ s/^#// or die "unsupported include $inc\n";
            my $r = $repo->{$inc} or die "no rule $inc\n";
            push @out, ($r->{begin} || $r->{match}) ? $r : expand($r->{patterns});
        } elsif ($p->{begin} || $p->{match}) {
            push @out, $p;
        } else {
            push @out, expand($p->{patterns} || []);
        }
    }
    return @out;
}

my $text = slurp($source_file);
my @scopes = map { [] } 0 .. length($text) - 1;
sub paint { my ($from, $to, @names) = @_; push @{ $scopes[$_] }, @names for $from .. $to - 1 }
sub paint_captures {
    my ($base, $caps, $starts, $ends) = @_;
    return unless $caps;
    for my $k (sort { $a <=> $b } keys %$caps) {
        next unless defined $starts->[$k];
        paint($base + $starts->[$k], $base + $ends->[$k], $caps->{$k}{name}) if $caps->{$k}{name};
    }
}

# The stack: each entry is [rule, end regex, scopes inside, scopes of its begin and end].
my @stack = ([{ patterns => $g->{patterns} }, undef, [$g->{scopeName}], [$g->{scopeName}]]);
my $offset = 0;
for my $line (split /(?<=\n)/, $text) {
    my $pos = 0;
    while ($pos < length $line) {
        my ($top_rule, $end_re, $in, $rim) = @{ $stack[-1] };
        my @best;    # start, end, kind, rule, starts, ends
        if (defined $end_re) {
            pos($line) = $pos;
            if ($line =~ /$end_re/gc) { @best = ($-[0], $+[0], 'end', undef, [@-], [@+]) }
        }
        for my $rule (expand($top_rule->{patterns} || [])) {
            my $re = $rule->{match} // $rule->{begin};
            pos($line) = $pos;
            next unless $line =~ /$re/gc;
            next if @best && $-[0] >= $best[0];
            @best = ($-[0], $+[0], $rule->{match} ? 'match' : 'begin', $rule, [@-], [@+]);
            my @caps = map { defined $-[$_] ? substr($line, $-[$_], $+[$_] - $-[$_]) : '' } 0 .. $#-;
            $best[6] = \@caps;
        }
        unless (@best) {
            paint($offset + $pos, $offset + length $line, @$in);
            last;
        }
        my ($s, $e, $kind, $rule, $starts, $ends, $caps) = @best;
        paint($offset + $pos, $offset + $s, @$in) if $s > $pos;
        my @rel_s = map { defined $_ ? $_ - $s : undef } @$starts;
        my @rel_e = map { defined $_ ? $_ - $s : undef } @$ends;
        if ($kind eq 'end') {
            paint($offset + $s, $offset + $e, @$rim);
            paint_captures($offset + $s, $top_rule->{endCaptures}, \@rel_s, \@rel_e);
            pop @stack;
        } elsif ($kind eq 'match') {
            my @names = (@$in, $rule->{name} ? $rule->{name} : ());
            paint($offset + $s, $offset + $e, @names);
            paint_captures($offset + $s, $rule->{captures}, \@rel_s, \@rel_e);
        } else {
            my @outer = (@$in, $rule->{name} ? $rule->{name} : ());
            paint($offset + $s, $offset + $e, @outer);
            paint_captures($offset + $s, $rule->{beginCaptures}, \@rel_s, \@rel_e);
            my $end = $rule->{end};
            $end =~ s/\\(\d)/quotemeta($caps->[$1])/ge;
            push @stack, [$rule, qr/$end/, [@outer, $rule->{contentName} ? $rule->{contentName} : ()], \@outer];
        }
        if ($e > $pos) {
            $pos = $e;
        } else {    # an empty match: step over one character
            paint($offset + $pos, $offset + $pos + 1, @$in);
            $pos++;
        }
    }
    $offset += length $line;
}

# Runs of characters with the same scopes.
my ($run, $key) = ('', undef);
for my $i (0 .. length($text) - 1) {
    my $k = join ' ', @{ $scopes[$i] };
    if (defined $key && $k ne $key) { print "$run\t$key\n"; $run = '' }
    $run .= substr($text, $i, 1);
    $key = $k;
}
print "$run\t$key\n" if length $run;
