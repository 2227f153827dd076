#!/usr/bin/env bash
# Whether the shared test corpus is there: exit 0 when it is; when it is not, exit 1 if it is
# required (second argument ON, or CI or K38_REQUIRE_CORPUS set in the environment) and 77
# (ctest's "skipped") otherwise.
#
#   corpus-present.sh CORPUS_DIR [REQUIRED]
set -euo pipefail
corpus=$1
required=${2:-OFF}
if [[ -d $corpus/zip && -d $corpus/aircraft-cfg ]]; then
  echo "test corpus: $corpus"
  exit 0
fi
echo "the test corpus is absent: no folders zip/ and aircraft-cfg/ in $corpus"
if [[ $required == ON || -n ${CI+set} || -n ${K38_REQUIRE_CORPUS+set} ]]; then
  echo "every test must run here (CI or K38_REQUIRE_CORPUS is set)"
  exit 1
fi
echo "the tests that read it skip"
exit 77
