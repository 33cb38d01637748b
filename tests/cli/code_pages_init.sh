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
