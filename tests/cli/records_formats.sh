#!/usr/bin/env bash
# Records and lines both ways, one row for each format and each record
# option.
. "$(dirname "$0")/init.sh"

# The framer's own tests hold every case. Each row: FORMAT, options for
# --to-ascii and for --to-ebcdic, which ways it converts (both, to-ascii,
# to-ebcdic), then the EBCDIC records and the ASCII lines as printf
# formats. In EBCDIC, A to D are C1 to C4,
# space 40, CR 0D.
while IFS='|' read -r label format ascii_options ebcdic_options ways records lines; do
    # shellcheck disable=SC2059
    printf "$records" >records.in && printf "$lines" >lines.in
    read -ra to_ascii <<<"--to-ascii --records $format $ascii_options"
    read -ra to_ebcdic <<<"--to-ebcdic --records $format $ebcdic_options"
    if [ "$ways" != to-ebcdic ]; then
        convert "${to_ascii[@]}" records.in -o lines.out 2>records.err ||
            fail_ "$label: ${to_ascii[*]} failed: $(cat records.err)"
        cmp -s lines.out lines.in || fail_ "$label: to lines gave $(hex lines.out), expected $(hex lines.in)"
    fi
    if [ "$ways" != to-ascii ]; then
        convert "${to_ebcdic[@]}" lines.in -o records.out 2>records.err ||
            fail_ "$label: ${to_ebcdic[*]} failed: $(cat records.err)"
        cmp -s records.out records.in ||
            fail_ "$label: to records gave $(hex records.out), expected $(hex records.in)"
    fi
done <<'CASES'
fixed: trailing spaces go, leading ones stay, spaces only are an empty line|fixed:4|||both|\xc1\xc2\x40\x40\x40\xc3\x40\x40\x40\x40\x40\x40\xc1\xc2\xc3\xc4|AB\n C\n\nABCD\n
fixed: --keep-padding|fixed:4|--keep-padding||both|\xc1\x40\x40\x40\x40\x40\x40\x40|A   \n    \n
fixed: --line-end crlf keeps a CR that ends the data|fixed:4|--line-end crlf||both|\xc1\x0d\x40\x40\xc2\x40\x40\x40|A\r\r\nB\r\n
variable: an empty record, and spaces kept|variable|||both|\x00\x06\x00\x00\xc1\xc2\x00\x04\x00\x00\x00\x07\x00\x00\x40\xc3\x40|AB\n\n C \n
blocked: records in one block|blocked|||both|\x00\x14\x00\x00\x00\x06\x00\x00\xc1\xc2\x00\x04\x00\x00\x00\x06\x00\x00\xc3\xc4|AB\n\nCD\n
blocked: --block-size 16 starts a block for a record that does not fit|blocked||--block-size 16|both|\x00\x0e\x00\x00\x00\x06\x00\x00\xc1\xc2\x00\x04\x00\x00\x00\x0a\x00\x00\x00\x06\x00\x00\xc3\xc4|AB\n\nCD\n
CASES
pass_
