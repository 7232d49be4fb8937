#!/usr/bin/env bash
# A seeded random model of kinfolio --sync (sync_model.py): rounds of edits of the book as /I
# makes them and of the cards as khard and a text editor make them, each followed by a sync whose
# outcome is checked against the model. KINFOLIO_MODEL_SEEDS and KINFOLIO_MODEL_ROUNDS run more.
set -uo pipefail
. "$(dirname "$0")/lib/common.sh"
: "${KINFOLIO_BIN:?}" "${KINFOLIO_TOOLS:?}"
make_work_dir
unset KINFOLIO NO_COLOR
# khard's own card code and vobject are Debian's, for Debian's Python.
have khard khard || { echo "khard is not installed"; exit 1; }
export WORK
/usr/bin/python3 "$(dirname "$0")/sync_model.py" || fail "the sync model found differences"
finish "the sync model held"
