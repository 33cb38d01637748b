#!/usr/bin/env bash
# Megabytes of records in each format against references built apart.
. "$(dirname "$0")/init.sh"

# Lines of up to 80 and up to 32752 bytes (any byte but LF, none ending
# in CR or space) through each format and back, in many 128 KiB chunks,
# which neither 80 nor 32760 divides. The references are built here: dd
# pads the lines into fixed records, perl puts RDWs and BDWs around the
# lines, and the byte mode translates.
make_lines() {
    perl -e 'srand($ARGV[2]);
        for (1 .. $ARGV[0]) {
            my $n = rand() < 0.6 ? int(rand(81)) : int(rand($ARGV[1] + 1));
            my $line = join "", map { chr(int(rand(256))) } 1 .. $n;
            $line =~ tr/\n/./;
            $line =~ s/[\r ]$/./;
            print $line, "\n";
        }' "$@"
}
# RDW records around the lines of EBCDIC text on standard input, each
# ended by EBCDIC LF (25), packed into blocks of at most SIZE bytes
# unless SIZE is 0.
frame() {
    perl -0777 -ne 'BEGIN { $size = shift @ARGV; $blocked = "" }
        my @lines = split /\x25/, $_, -1;
        pop @lines;
        for my $data (@lines) {
            my $record = pack("nn", length($data) + 4, 0) . $data;
            if (!$size) { print $record; next }
            if ($blocked ne "" && 4 + length($blocked) + length($record) > $size) {
                print pack("nn", 4 + length($blocked), 0), $blocked;
                $blocked = "";
            }
            $blocked .= $record;
        }
        print pack("nn", 4 + length($blocked), 0), $blocked if $blocked ne "";' "$1"
}
make_lines 60000 80 1 >short.txt
make_lines 500 32752 2 >long.txt
convert --to-ebcdic short.txt -o short.ebc && convert --to-ebcdic long.txt -o long.ebc ||
    fail_ "byte mode failed"
dd conv=block cbs=80 status=none <short.txt | convert --to-ebcdic >fixed80.ref
dd conv=block cbs=32760 status=none <long.txt | convert --to-ebcdic >fixed32760.ref
frame 0 <long.ebc >variable.ref
frame 32760 <long.ebc >blocked.ref
frame 1000 <short.ebc >blocked1000.ref
while read -r label lines reference args; do
    read -ra words <<<"$args"
    [ "$(stat -c %s "$reference")" -gt $((16 * 131072)) ] || fail_ "$label: the reference spans too few chunks"
    convert --to-ebcdic "${words[@]}" <"$lines" >records.out || fail_ "$label: --to-ebcdic failed"
    cmp -s records.out "$reference" || fail_ "$label: the records differ from the reference"
    read -ra back <<<"${args%--block-size*}"
    convert --to-ascii "${back[@]}" "$reference" -o lines.out || fail_ "$label: --to-ascii failed"
    cmp -s lines.out "$lines" || fail_ "$label: the lines differ from the original"
done <<'CASES'
fixed:80 short.txt fixed80.ref --records fixed:80
fixed:32760 long.txt fixed32760.ref --records fixed:32760
variable long.txt variable.ref --records variable
blocked long.txt blocked.ref --records blocked
blocked-1000 short.txt blocked1000.ref --records blocked --block-size 1000
CASES
pass_
