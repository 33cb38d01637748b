# What the code-page cases share, after init.sh: the pages, their ICU
# converters, messages without the CR the Windows program ends lines with,
# and a file of the 256 bytes. Each case sources it first.
. "$(dirname "${BASH_SOURCE[0]}")/init.sh"

pages=(037 273 277 278 280 284 285 297 500 871 1047 1140 1141 1142 1143 1144 1145 1146 1147 1148 1149)

icu_name() {
    case $1 in
        11[0-9][0-9]) echo "ibm-$1_P100-1997" ;;
        *) echo "ibm-$((10#$1))_P100-1995" ;;
    esac
}

text() { tr -d '\r' <"$1"; }

command -v uconv >/dev/null || framework_failure_ "no uconv (Debian: icu-devtools)"
cp "$fixtures/all-bytes.bin" all-bytes.bin || framework_failure_ "no $fixtures/all-bytes.bin"

# The pages that came after the Latin ones: single-byte, and mixed with
# SO/SI; ICU's converter for any page by its number.
new_single_byte_pages=(420 424 838 870 875 918 1025 1026 1097 1112 1122 1123 1130 1132 1137
    1153 1154 1155 1156 1157 1158 1160 1164 4971 12712 16804)
mixed_pages=(930 939 1390 1399 933 1364 935 1388 937 1371)
icu_converter() { uconv -l | tr ' ' '\n' | grep -m1 "^ibm-$((10#$1))_"; }
