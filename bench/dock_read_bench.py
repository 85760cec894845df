#!/usr/bin/env python3
"""Label reads of transfer boxes posted through TExpedicao.ApplyChanges over HTTP.

Grows the demo database's transfer order 65001 by N announced boxes (consistency
records of invoice 65001/1), then posts one read per box from C client threads,
each in its own session, and prints reads/s and latency percentiles next to
TMarvane.GetDate in the same run. Short runs only.

  dock_read_bench.py URL DEMO_DB [N=2000] [C=16]
The server must serve DEMO_DB (scripts/run-demo.sh builds and starts one).
"""
import base64, json, sqlite3, sys, threading, time, urllib.request, zlib
sys.path.insert(0, __file__.rsplit("/", 2)[0] + "/scripts")
import shift_walk_tables as wt  # noqa: E402

URL, DB = sys.argv[1], sys.argv[2]
N = int(sys.argv[3]) if len(sys.argv) > 3 else 2000
C = int(sys.argv[4]) if len(sys.argv) > 4 else 16
AUTH = "Basic " + base64.b64encode(b"DEMO:demo").decode()


def grow():
    con = sqlite3.connect(DB)
    jd = con.execute("SELECT julianday('now', 'start of day') - 3").fetchone()[0]
    con.executemany(
        'INSERT INTO "zenda_ven.consistencia_item_recepcao" (ID_CONSISTENCIA_ITEM_RECEPCAO,'
        ' CODIGO_EMPRESA_DESTINO, NUMERO_DOCUMENTO, SERIE, NUMERO_CAIXA, SEQUENCIAL_PRODUTO,'
        ' PESO, QUANTIDADE, DATA_PRODUCAO, CODIGO_SIF) VALUES (?, 1, 65001, \'1\', ?, 11, 20, 1, ?, \'5678\')',
        [(6500000 + i, "%010d02" % (7000000 + i), jd) for i in range(N)])
    con.commit()


def request(path, body=None, session=None):
    req = urllib.request.Request(URL + "/datasnap/rest/" + path, data=body, method="POST" if body else "GET")
    req.add_header("Authorization", AUTH)
    if session:
        req.add_header("Pragma", "dssession=" + session)
    if body:
        req.add_header("Content-Type", "application/json")
    try:
        with urllib.request.urlopen(req) as r:
            return r.status, r.read(), r.headers.get("Pragma", "")
    except urllib.error.HTTPError as e:
        return e.code, e.read(), e.headers.get("Pragma", "")


def session_of(pragma):
    return pragma.split("dssession=")[1].split(",")[0]


def worker(boxes, lat, errors, template, day):
    _, _, pragma = request("TMarvane/GetDate")
    session = session_of(pragma)
    for i in boxes:
        code = "0000" + "%010d" % (7000000 + i) + "02" + "0" * 24
        doc = json.loads(json.dumps(template))
        table = doc["FDBS"]["Manager"]["TableList"][0]
        table["RowList"] = [{"RowID": 0, "RowState": "Inserted", "Current": {
            "CODBAR": code, "ID_ITEM_RECEPCAO_PRODUTO": 8000000 + i, "ID_RECEPCAO_PRODUTO": 65001,
            "CODIGO_EMPRESA": 1, "FORMA_ENTRADA": "L", "USUARIO": "DEMO", "NOME_TERMINAL": "DOCA01",
            "DATA_RECEPCIONADA": day, "ID_DESTINO_RECEPCAO_PRODUTO": 65001, "CODIGO_ALMOXARIFADO": 20,
            "ID_PALLET": 65100}}]
        doc["FDBS"]["Manager"]["UpdatesJournal"] = {"Changes": [{"TabID": table["TabID"], "RowID": 0}]}
        body = json.dumps({"type": "Data.FireDACJSONReflect.TFDJSONDeltas", "id": 1,
                           "fields": {"FDeltaList": {"tItemRecebimento": wt.encode(doc)}}}).encode()
        t0 = time.perf_counter()
        status, _, _ = request('TExpedicao/%22ApplyChanges%22', body, session)
        lat.append(time.perf_counter() - t0)
        if status != 200:
            errors.append(status)
        t0 = time.perf_counter()
        request("TMarvane/GetDate", None, session)
        lat_get.append(time.perf_counter() - t0)


grow()
status, body, pragma = request("TExpedicao/getItensRecebimento/65001")
template = wt.table_of(json.loads(body), "tItemRecebimento")
day = time.strftime("%Y%m%dT000000")
lat, errors, lat_get = [], [], []
threads = [threading.Thread(target=worker, args=(range(k, N, C), lat, errors, template, day)) for k in range(C)]
start = time.perf_counter()
for t in threads:
    t.start()
for t in threads:
    t.join()
elapsed = time.perf_counter() - start
lat.sort(); lat_get.sort()
p = lambda xs, q: xs[min(len(xs) - 1, int(q * len(xs)))] * 1000
print(f"{len(lat)} reads in {elapsed:.1f} s with {C} clients: {len(lat) / elapsed:.0f} reads/s"
      f" (GetDate between them), p50 {p(lat, .5):.1f} ms, p99 {p(lat, .99):.1f} ms, refused {len(errors)}")
print(f"TMarvane.GetDate in the same run: p50 {p(lat_get, .5):.1f} ms, p99 {p(lat_get, .99):.1f} ms")
