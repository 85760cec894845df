# Set-up shared by the HTTP benchmarks, sourced from the repository root
# after the script has set its PORT (and SECONDS_PER_RUN, if not 10): a
# scratch folder with a fresh demo database to grow, the server started on
# it, and new sessions.
BUILD=${BUILD:-build-rel}
TARVOS=${TARVOS:-$BUILD/host/tarvos}
SECONDS_PER_RUN=${SECONDS_PER_RUN:-10}
WORK=$(mktemp -d)
# The server is waited for: a run started right after this one needs its port.
trap 'kill $(jobs -p) 2>/dev/null || true; wait; rm -rf "$WORK"' EXIT
"$TARVOS" --create-demo-db "$WORK/demo.db" >/dev/null

# Starts the server on $WORK/demo.db; BASE is then its REST root.
start_server() {
  cat > "$WORK/config.ini" <<INI
[Server]
Database=DEMO
Port=$PORT
[Databases]
DEMO=$WORK/demo.db
INI
  if curl -s -o /dev/null "http://127.0.0.1:$PORT/"; then
    echo "port $PORT is already in use"
    exit 1
  fi
  cp "$TARVOS" "$WORK/tarvos"
  (cd "$WORK" && exec ./tarvos --headless >/dev/null 2>&1) &
  SERVER=$!
  sleep 1
  kill -0 "$SERVER" 2>/dev/null || { echo "the server did not start"; exit 1; }
  BASE=http://127.0.0.1:$PORT/datasnap/rest
}

# Prints the id of a new session of the demo user.
session() {
  curl -s -D - -u DEMO:demo "$BASE/TMarvane/GetDate" -o /dev/null |
    tr -d '\r' | sed -n 's/^Pragma: dssession=\([^,]*\),.*/\1/p'
}
