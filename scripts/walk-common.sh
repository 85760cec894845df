# What every curl walk of the demo plant shares; sourced by scripts/*-walk.sh
# after they cd to the tree's root.
#   TARVOS_URL   server (default http://127.0.0.1:$PORT, PORT default 8080)
BASE=${TARVOS_URL:-http://127.0.0.1:${PORT:-8080}}
TABLES="python3 scripts/shift_walk_tables.py"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

step() { printf '\n== %s\n' "$*"; }

# GET of a server method inside the session; the body goes to $WORK/body.
# A walk that talks to one module alone names it in MODULE and calls
# "Method/args".
call() {
  local status path=${MODULE:+$MODULE/}$1
  status=$(curl -sS -o "$WORK/body" -w '%{http_code}' -H "Pragma: dssession=$SESSION" \
    "$BASE/datasnap/rest/$path")
  echo "GET $path -> $status"
  [ "$status" = 200 ] || { cat "$WORK/body"; echo; return 1; }
}

# Logs in as the demo user (or USER:PASSWORD given) and keeps the session in $SESSION.
open_session() {
  SESSION=$(curl -sS -D - -u "${1:-DEMO:demo}" "$BASE/datasnap/rest/TMarvane/GetDate" -o "$WORK/body" |
    tr -d '\r' | sed -n 's/^Pragma: dssession=\([^,]*\),.*/\1/p')
  [ -n "$SESSION" ] || { echo "no session from $BASE"; exit 1; }
}
