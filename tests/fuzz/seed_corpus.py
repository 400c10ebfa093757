#!/usr/bin/env python3
"""Writes the fuzz seed corpora under tests/fuzz/corpus/ from the test fixtures.

Run from the repository root after a fixture changes; the seeds are kept in git.
"""
import base64
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
FIXTURES = ROOT / "tests" / "fixtures"
CORPUS = ROOT / "tests" / "fuzz" / "corpus"
SEPARATOR = b"\n===\n"
GOOD_AUTH = b"Basic " + base64.b64encode(b"user:secret")


def write(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def parser_flags(name):
    # Byte 0: namesReplied 1, valuesReplied 2, transferCompleted 4,
    # uploadCompleted 8, faultReceived 16, parse twice 32.
    if name.startswith("names"):
        return 0x01
    if name.startswith("values"):
        return 0x03
    if name.startswith("fault"):
        return 0x10
    if name.startswith("transfer"):
        return 0x04
    if name.startswith("upload"):
        return 0x08
    return 0x23


def response_parser():
    for xml in sorted((FIXTURES / "parser").glob("*.xml")):
        body = xml.read_bytes()
        write("response-parser", xml.stem, bytes([parser_flags(xml.stem), 0x01]) + body)
        write("response-parser", xml.stem + "-filtered", bytes([0x3f, 0x02]) + body)


def operation_of(case):
    order = ["read", "statistics", "set", "ping", "download", "upload", "factory", "reboot"]
    for number, prefix in enumerate(order):
        if case.startswith(prefix):
            return number
    return 0


def posts_of(text):
    posts, current = [], None
    for line in text.split(b"\n"):
        if line.startswith(b"=== "):
            if current is not None:
                posts.append(b"\n".join(current))
            current = [] if line.strip() == b"=== post" else None
        elif current is not None:
            current.append(line)
    if current is not None:
        posts.append(b"\n".join(current))
    return posts


def post():
    for case in sorted((FIXTURES / "wire").glob("*.case")):
        posts = posts_of(case.read_bytes())
        op = operation_of(case.stem)
        plain = SEPARATOR.join(b"POST\n" + body for body in posts)
        write("post", case.stem, bytes([op]) + plain)
        gated = SEPARATOR.join(b"POST " + GOOD_AUTH + b"\n" + body for body in posts)
        write("post", case.stem + "-auth", bytes([op | 0x80]) + b"GET nobody\n" + SEPARATOR + gated)


def authorization():
    headers = [
        GOOD_AUTH,
        b"basic " + base64.b64encode(b"USER:secret").rstrip(b"="),
        b"BASIC " + base64.b64encode(b"user:Secret"),
        b"Basic " + base64.b64encode(b"user"),
        b"Basic " + base64.b64encode(b"user:secret:more"),
        b"Basic dXNl\r\ncjpzZWNyZXQ=",
        b"Basic ===",
        b"Basic ",
        b"Digest username=\"user\"",
        b"Bas",
    ]
    for number, header in enumerate(headers):
        write("authorization", "header-%02d" % number, header)


def model_csv():
    header = b"Parameter,Object,Writable,Value,Value type\n"
    rows = [
        b"A.B,0,1,hello,xsd:string\n",
        b"A.B,false,true,5,unsignedInt\r\nA.C,0,0,-3,int\r\n",
        b'A.,1,0,,\nA.B,0,1,"x, ""quoted""\ny",string\n\n',
        b"A.B,0,1,1,boolean",
        b"A.B,0,1,2024-01-02T03:04:05Z,dateTime\n",
        b'InternetGatewayDevice.,1,0,,\nInternetGatewayDevice.DeviceInfo.,1,0,,\n'
        b'InternetGatewayDevice.DeviceInfo.Manufacturer,0,0,"Acme, Inc.",string\n'
        b"InternetGatewayDevice.DeviceInfo.UpTime,0,0,4294967295,unsignedInt\n",
        b"A.B,0,1,x\nA.B,0,1,x,string,extra\n",
    ]
    for number, row in enumerate(rows):
        write("model-csv", "model-%02d" % number, header + row)
    write("model-csv", "model-bom", b"\xef\xbb\xbf" + header + rows[0])


if __name__ == "__main__":
    response_parser()
    post()
    authorization()
    model_csv()
