-- wrk: each thread walks its own share of the signed-in sessions in turn,
-- one Cookie header a line in the file COOKIES names, its requests made once.
local threads = tonumber(os.getenv("THREADS") or "4")
local n = 0
setup = function(thread) thread:set("id", n); n = n + 1 end
init = function()
  reqs = {}
  local i = 0
  for line in io.lines(os.getenv("COOKIES")) do
    if line ~= "" then
      if i % threads == id then
        reqs[#reqs + 1] = wrk.format("GET", nil, { ["Cookie"] = line })
      end
      i = i + 1
    end
  end
  counter = 0
end
request = function()
  counter = counter % #reqs + 1
  return reqs[counter]
end
