#!/usr/bin/env python3
"""Makes v1.db and v1_golden.json: a database of the first schema (accounts, credits with and
without an Idempotency-Key, redemptions pending, paid and not eligible) and the answers that
service gave to a fixed set of requests on a copy of it. Run once against the service build of
commit f381e97: make_v1_fixture.py OLD-match3-server OUT-DIR"""
import http.client, json, hashlib, os, shutil, subprocess, sys, tempfile, time

server, out = sys.argv[1], sys.argv[2]
root = os.path.dirname(os.path.abspath(__file__)) + "/../../.."
md = lambda s: hashlib.md5(s.encode()).hexdigest()
HEADERS = {"Content-Type": "application/json", "X-Api-a": md("Q123"), "X-Api-b": "dev-key-id", "X-Api-c": md("E2500"),
           "X-Api-d": "dev-key-secret", "X-Api-e": md("T15000"), "X-Api-f": md("Y99999")}

def start(db, cfg):
    p = subprocess.Popen([server, "serve", "--listen", "127.0.0.1:0", "--db", "sqlite:" + db, "--config", cfg],
                         stdout=subprocess.PIPE, text=True)
    port = int(p.stdout.readline().rsplit(":", 1)[1])
    return p, port

def post(port, path, body, extra=None):
    c = http.client.HTTPConnection("127.0.0.1", port)
    h = dict(HEADERS); h.update(extra or {})
    c.request("POST", "/api/" + path, body if isinstance(body, str) else json.dumps(body), h)
    r = c.getresponse()
    return r.status, r.read().decode()

def params(acc, **kw):
    j = {"id": acc[0], "username": acc[1], "point": 0, "email": "", "paymentMethod": "", "paymentAccount": "", "appVersion": "1.0.0"}
    j.update(kw); return j

tmp = tempfile.mkdtemp()
cfg = json.load(open(root + "/config/development.json"))
cfg["server"].update({"creditCapPerDay": 100000})
cfgpath = tmp + "/config.json"; json.dump(cfg, open(cfgpath, "w"))
db = tmp + "/v1.db"
p, port = start(db, cfgpath)
accs = []
for i in range(1, 6):
    name = "PLAYER%04d" % i
    s, b = post(port, "user/register", {"username": name, "password": "PASSWORD1", "method": "quick", "appName": "match3"})
    accs.append((json.loads(b)["data"]["id"], name))
for i, a in enumerate(accs):
    for k in range(3): post(port, "addpoint", params(a, point=100.25 + i))
    post(port, "addpoint", params(a, point=7.5), {"Idempotency-Key": "video-%d" % i})
a1 = accs[0]
post(port, "user/updatepaymentoptions", params(a1, paymentMethod="bkash", paymentAccount="01712345678"))
for k in range(12): post(port, "addpoint", params(a1, point=1300))
txids = []
for k in range(3):
    s, b = post(port, "redeem", params(a1, point=5000), {"Idempotency-Key": "redeem-%d" % k})
    assert json.loads(b)["status"] == "success", b
pending = subprocess.run([server, "admin", "pending", "--db", "sqlite:" + db], capture_output=True, text=True).stdout.splitlines()[1:]
txids = [l.split("\t")[0] for l in pending]
subprocess.run([server, "admin", "pay", txids[0], "--sender", "01999999999", "--db", "sqlite:" + db], check=True)
subprocess.run([server, "admin", "pay", txids[1], "--sender", "BRAC iBanking", "--db", "sqlite:" + db], check=True)
subprocess.run([server, "admin", "reject", txids[2], "--db", "sqlite:" + db], check=True)
s, b = post(port, "redeem", params(a1, point=5000))  # stays pending
p.terminate(); p.wait()
subprocess.run(["sqlite3", db, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE;"], check=True, capture_output=True)
shutil.copy(db, out + "/v1.db")

# The answers of that service on a copy, request by request.
requests = [
    ["user/login", {"username": "PLAYER0001", "password": "PASSWORD1", "method": "quick"}, {}],
    ["user/login", {"username": "PLAYER0004", "password": "PASSWORD1", "method": "quick"}, {}],
    ["addpoint", params(accs[1], point=7.5), {"Idempotency-Key": "video-1"}],
    ["redeem", params(a1, point=5000), {"Idempotency-Key": "redeem-0"}],
    ["user/transactions", params(a1), {}],
    ["user/transactions", params(accs[2]), {}],
    ["transactions", params(accs[3]), {}],
    ["addpoint", params(accs[2], point=10.05), {}],
    ["addpoint", params(accs[3], point=0.05), {"Idempotency-Key": "fresh-1"}],
    ["user/updatepaymentoptions", params(accs[4], paymentMethod="bkash", paymentAccount="01898765432"), {}],
    ["user/login", {"username": "PLAYER0005", "password": "PASSWORD1", "method": "quick"}, {}],
    ["user/register", {"username": "PLAYER0002", "password": "PASSWORD1", "method": "quick", "appName": "match3"}, {}],
    ["redeem", params(accs[2], point=5000), {}],
    ["user/login", {"username": "PLAYER0003", "password": "WRONGPASS", "method": "quick"}, {}],
    ["addpoint", params((accs[0][0], "PLAYER0002"), point=1), {}],
    ["addpoint", params(accs[0], point=1), {"X-Api-d": "wrong"}],
]
copy = tmp + "/copy.db"; shutil.copy(out + "/v1.db", copy)
p, port = start(copy, cfgpath)
golden = []
for path, body, extra in requests:
    s, b = post(port, path, body, extra)
    golden.append({"path": path, "body": json.dumps(body), "headers": extra, "status": s, "reply": b})
p.terminate(); p.wait()
json.dump({"accounts": accs, "requests": golden}, open(out + "/v1_golden.json", "w"), indent=1)
shutil.rmtree(tmp)
