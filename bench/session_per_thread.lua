-- wrk script: every thread works in its own session (run with as many
-- threads as connections for a session per connection). The session ids
-- come from the environment, comma separated (TARVOS_SESSIONS).
local sessions = {}
for s in string.gmatch(os.getenv("TARVOS_SESSIONS") or "", "[^,]+") do
  sessions[#sessions + 1] = s
end
local threads = 0

function setup(thread)
  threads = threads + 1
  thread:set("session", sessions[(threads - 1) % #sessions + 1])
end

function init(args)
  wrk.headers["Pragma"] = "dssession=" .. (session or "")
end
