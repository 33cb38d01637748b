# What the --copybook cases that convert data share, after init.sh: the
# fixture copybooks, the data files that copybook_fixtures.py builds in
# fx/ (it describes them), and the batch's --record-type. Each case sources
# it first.
copybook_cases=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$copybook_cases/init.sh"

books=$fixtures/copybook
batch_types=HDR-TYPE=H:BATCH-HEADER,D:BATCH-DETAIL,T:BATCH-TRAILER
command -v python3 >/dev/null || framework_failure_ "needs python3"
python3 "$copybook_cases/copybook_fixtures.py" fx || framework_failure_ "copybook_fixtures.py failed"
