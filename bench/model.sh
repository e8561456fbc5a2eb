#!/usr/bin/env bash
# Settings model: page reading, configuration load and save, with the ratio
# of the time for ten times the input to the time for the input.
set -euo pipefail
"$1/bench/model/model_bench"
