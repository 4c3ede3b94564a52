# Measures captured audio for the sound tests. Input: the lines of
#   od -An -v -t d2 -w4 FILE
# (signed 16-bit stereo frames, left and right). -v queries="Q1;Q2;..." with
# times in seconds from the onset, the first audible frame rounded down to a
# whole mixer chunk of 576 frames (where a sound started on an idle mixer
# begins). One result line per query:
#   onset             seconds from the start of the file
#   length            seconds from the onset to the end of the file
#   stereo            largest difference between left and right
#   rms FROM TO       root mean square of the left channel
#   peak FROM TO      largest magnitude of the left channel
#   freq FROM TO LO HI  strongest frequency between LO and HI Hz (1 Hz steps)
#   last              seconds from the onset to the last audible frame
#   drop FROM LEVEL   start of the first 50 ms block at or after FROM whose
#                     rms is below LEVEL (-1 when none)
BEGIN { rate = 22050; n = 0; onset = -1; last = -1; stereo = 0 }
NF >= 2 {
  l = $1 + 0; r = $2 + 0
  x[n] = l
  d = l - r; if (d < 0) d = -d
  if (d > stereo) stereo = d
  if (l != 0 || r != 0) { if (onset < 0) onset = n; last = n }
  n++
}
function frame(t) { t = onset + int(t * rate); if (t > n) t = n; return t }
function rms(a, b,    i, s) {
  if (b <= a) return 0
  for (i = a; i < b; i++) s += x[i] * x[i]
  return sqrt(s / (b - a))
}
function peak(a, b,    i, p, v) {
  for (i = a; i < b; i++) { v = x[i] < 0 ? -x[i] : x[i]; if (v > p) p = v }
  return p + 0
}
function freq(a, b, lo, hi,    f, c, s0, s1, s2, i, pw, best, bestf) {
  best = -1
  for (f = lo; f <= hi; f++) {
    c = 2 * cos(2 * 3.141592653589793 * f / rate); s1 = 0; s2 = 0
    for (i = a; i < b; i++) { s0 = x[i] + c * s1 - s2; s2 = s1; s1 = s0 }
    pw = s1 * s1 + s2 * s2 - c * s1 * s2
    if (pw > best) { best = pw; bestf = f }
  }
  return bestf
}
function drop(a, level,    i, w) {
  w = int(rate / 20)
  for (i = a; i + w <= n; i += w) if (rms(i, i + w) < level) return (i - onset) / rate
  return -1
}
END {
  if (onset < 0) { print "onset none"; exit 1 }
  onset = onset - onset % 576
  nq = split(queries, q, ";")
  for (k = 1; k <= nq; k++) {
    m = split(q[k], a, " ")
    if (m == 0) continue
    if (a[1] == "onset") print "onset", onset / rate
    else if (a[1] == "length") print "length", (n - onset) / rate
    else if (a[1] == "stereo") print "stereo", stereo
    else if (a[1] == "last") print "last", (last - onset) / rate
    else if (a[1] == "rms") print "rms", rms(frame(a[2]), frame(a[3]))
    else if (a[1] == "peak") print "peak", peak(frame(a[2]), frame(a[3]))
    else if (a[1] == "drop") print "drop", drop(frame(a[2]), a[3])
    else if (a[1] == "freq") print "freq", freq(frame(a[2]), frame(a[3]), a[4], a[5])
    else { print "unknown query " a[1]; exit 1 }
  }
}
