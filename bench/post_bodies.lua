-- wrk script: POSTs pre-built bodies, one per line of the file TARVOS_BODIES,
-- each thread in its own session (TARVOS_SESSIONS, comma separated; run with
-- as many threads as connections) and on its own share of the lines, so that
-- no body is posted twice while the file lasts.
local sessions = {}
for s in string.gmatch(os.getenv("TARVOS_SESSIONS") or "", "[^,]+") do
  sessions[#sessions + 1] = s
end
local threads = 0

function setup(thread)
  threads = threads + 1
  thread:set("session", sessions[(threads - 1) % #sessions + 1])
  thread:set("share", threads - 1)
end

function init(args)
  wrk.method = "POST"
  wrk.headers["Pragma"] = "dssession=" .. (session or "")
  wrk.headers["Content-Type"] = "application/json"
  bodies = {}
  local n = 0
  local shares = #sessions
  for line in io.lines(os.getenv("TARVOS_BODIES")) do
    if n % shares == share then bodies[#bodies + 1] = line end
    n = n + 1
  end
  next_body = 1
end

function request()
  local body = bodies[next_body]
  next_body = next_body + 1
  if body == nil then body = bodies[1] end -- file used up: a repeated id fails
  return wrk.format(nil, nil, nil, body)
end
