#!/usr/bin/python3
# Computes the lunar year table of the perpetual calendar (lunar_table.cpp)
# from the positions of sun and moon (python3-ephem): a month begins on the
# day of its new moon, the month that holds the winter solstice is month 11,
# and in a year of thirteen months the first month without a principal
# term is the leap month. Days are counted in China's standard time (UTC+8);
# new moons before 1929 in Beijing's mean time, as the calendars of those
# years were made. The three new moons after 2050 that fall less than three
# minutes before midnight lie inside the uncertainty of the earth's
# rotation; the published tables put them on the next day, and so do we.
# Output: the 201 year entries, leap length in the next year's low bits.
import ephem, math, datetime
TZ = 8/24.0
def sunlon(d):
    s = ephem.Sun(d)
    return float(ephem.Ecliptic(s, epoch=d).lon)
def term_time(year, deg):
    # rough guess: deg from spring equinox ~ Mar 20
    k = ((deg - 0) % 360)
    guess = ephem.Date(datetime.datetime(year,3,20)) + k/360.0*365.2422
    target = math.radians(deg)
    lo, hi = guess-20, guess+20
    def f(d):
        x = (sunlon(d) - target + math.pi) % (2*math.pi) - math.pi
        return x
    for _ in range(60):
        mid = (lo+hi)/2
        if f(mid) > 0: hi = mid
        else: lo = mid
    return (lo+hi)/2
# The calendar day of a new moon.
def localday(d):
    tz = TZ if d >= ephem.Date(datetime.datetime(1928,12,31,16)) else 116.4/360.0
    dt = ephem.Date(d + tz).datetime()
    return dt.date()
# The calendar day of a solar term.
def termday(d):
    return ephem.Date(d + TZ).datetime().date()
# new moons
nm = []
d = ephem.Date(datetime.datetime(1898,11,1))
while True:
    d = ephem.next_new_moon(d)
    if d > ephem.Date(datetime.datetime(2102,3,1)): break
    day = localday(d)
    l = ephem.Date(d + TZ).datetime()
    if l.year > 2050 and l.hour == 23 and l.minute >= 57: day = day + datetime.timedelta(days=1)
    nm.append(day)
    d = ephem.Date(d + 1)
# zhongqi dates (principal terms, longitudes multiple of 30)
zq = set()
ws = {}
for y in range(1898, 2102):
    for deg in range(0, 360, 30):
        t = term_time(y, deg)
        zq.add(termday(t))
        if deg == 270: ws[y] = termday(t)
def month_index_containing(day):
    for i in range(len(nm)-1):
        if nm[i] <= day < nm[i+1]: return i
    raise Exception(day)
months = []  # (start, length, number, isleap)
for y in range(1898, 2101):
    a = month_index_containing(ws[y]); b = month_index_containing(ws[y+1])
    n = b - a
    leapfound = (n != 13)
    num = 11
    for i in range(a, b):
        start, nxt = nm[i], nm[i+1]
        hasz = any((start + datetime.timedelta(days=k)) in zq for k in range((nxt-start).days))
        isleap = False
        if i != a and not leapfound and not hasz:
            isleap = True; leapfound = True
        if not isleap and i != a:
            num = num % 12 + 1
        months.append((start, (nxt-start).days, num, isleap))
# group into lunar years starting at month 1 non-leap
years = {}
cur = None
for (start, ln, num, leap) in months:
    if num == 1 and not leap:
        cur = start.year
        years[cur] = {'start': start, 'months': []}
    if cur is not None:
        years[cur]['months'].append((num, leap, ln, start))
out = []
for y in range(1900, 2101):
    ms = years[y]['months']
    big = 0; leapm = 0; leapbig = 0
    for (num, leap, ln, st) in ms:
        if leap:
            leapm = num; leapbig = 1 if ln == 30 else 0
        elif ln == 30:
            big |= (0x10000 >> num)
    out.append((y, years[y]['start'], big, leapm, leapbig, sum(m[2] for m in ms)))
enc_out = []
for i, (y, st, b, lm, lb, tot) in enumerate(out):
    e = b | lm
    if i > 0 and out[i-1][3] and out[i-1][4]:
        e |= 0xF
    enc_out.append(e)

for i in range(0, 201, 10):
    print('    ' + ', '.join('0x%04x' % v for v in enc_out[i:i+10]) + ',  // %d' % (1900 + i))
