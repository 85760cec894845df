-- wrk script: every thread works in its own session on its own path (run
-- with as many threads as connections). Sessions and paths come from the
-- environment, comma separated (TARVOS_SESSIONS, TARVOS_PATHS), paired in
-- order.
local sessions, paths = {}, {}
for s in string.gmatch(os.getenv("TARVOS_SESSIONS") or "", "[^,]+") do
  sessions[#sessions + 1] = s
end
for p in string.gmatch(os.getenv("TARVOS_PATHS") or "", "[^,]+") do
  paths[#paths + 1] = p
end
local threads = 0

function setup(thread)
  threads = threads + 1
  thread:set("session", sessions[(threads - 1) % #sessions + 1])
  thread:set("path", paths[(threads - 1) % #paths + 1])
end

function init(args)
  wrk.headers["Pragma"] = "dssession=" .. (session or "")
end

function request()
  return wrk.format("GET", path)
end
