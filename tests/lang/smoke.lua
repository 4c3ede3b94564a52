dofile("harness.lua")
check("arithmetic", 1 + 2, 3)
check("string library", string.rep("ab", 2), "abab")
finish()
