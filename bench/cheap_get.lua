-- wrk script: GET of a cheap server method inside one live session.
-- The session id comes from the environment (TARVOS_SESSION).
local session = os.getenv("TARVOS_SESSION")
wrk.headers["Pragma"] = "dssession=" .. (session or "")
