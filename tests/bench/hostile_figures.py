#!/usr/bin/env python3
"""Figures for a run of halyard-cli under a hostile device or LAN, on loopback.
The device presents Basic credentials, so it is stored with --acs-auth basic.

    tests/bench/hostile_figures.py BUILD_DIR

Prints, one line each: the operation log's size after a device posts 30 MB
bodies for 20 s; halyard-cli's peak memory under a flood of fresh names; how
long the device waits while 100 hosts hold all the connections they may; and
the wrong-password guesses per second one address gets answered.
"""
import base64
import http.client
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time

CWMP = ('<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/" '
        'xmlns:cwmp="urn:dslforum-org:cwmp-1-0"><soap:Header><cwmp:ID soap:mustUnderstand="1">'
        '{id}</cwmp:ID></soap:Header><soap:Body>{body}</soap:Body></soap:Envelope>')
INFORM = CWMP.format(id="1", body="<cwmp:Inform></cwmp:Inform>")
RIGHT = "Basic " + base64.b64encode(b"acs:pw").decode()
WRONG = "Basic " + base64.b64encode(b"acs:guess").decode()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Run:
    """halyard-cli get --listen-only for a device with ACS credentials acs/pw."""

    def __init__(self, cli, timeout):
        self.home = tempfile.TemporaryDirectory()
        self.env = dict(os.environ, XDG_CONFIG_HOME=self.home.name + "/config",
                        XDG_STATE_HOME=self.home.name + "/state", HALYARD_LOOPBACK_ONLY="1")
        self.port = free_port()
        subprocess.run([cli, "device", "set", "dev", "--acs-port", str(self.port), "--acs-path",
                        "/acs", "--acs-username", "acs", "--acs-password", "pw", "--acs-auth",
                        "basic", "--cpe-port", "1"], env=self.env, check=True)
        self.process = subprocess.Popen(
            [cli, "get", "dev", "InternetGatewayDevice.", "--listen-only", "--timeout",
             str(timeout)], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        for _ in range(200):
            try:
                socket.create_connection(("127.0.0.1", self.port), 0.1).close()
                return
            except OSError:
                time.sleep(0.05)
        raise RuntimeError("halyard-cli did not listen")

    def device(self):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)
        return connection

    def post(self, connection, body, authorization=RIGHT):
        connection.request("POST", "/acs", body=body, headers={
            "Authorization": authorization, "Content-Type": "text/xml"})
        reply = connection.getresponse()
        reply.read()
        return reply.status

    def finish(self):
        # halyard-cli's own peak, from its own exit: the children's figure
        # would be the largest of every program this script ran so far.
        err = []
        reader = threading.Thread(target=lambda: err.append(self.process.stderr.read()))
        reader.start()
        _, status, usage = os.wait4(self.process.pid, 0)
        self.process.returncode = os.waitstatus_to_exitcode(status)
        reader.join()
        err, peak_kib = err[0] if err else b"", usage.ru_maxrss
        log = os.path.join(self.env["XDG_STATE_HOME"], "Corvane/Halyard/TR-069Operation.log")
        return err.decode(errors="replace").strip(), os.path.getsize(log), peak_kib


def big_posts(cli):
    run = Run(cli, 25)
    device = run.device()
    run.post(device, INFORM)
    body = INFORM + " " * (30 * 1000 * 1000)
    end, posts = time.time() + 20, 0
    try:
        while time.time() < end and run.post(device, body) == 200:
            posts += 1
    except (OSError, http.client.HTTPException):
        pass
    err, log_bytes, _ = run.finish()
    print(f"30 MB POSTs for 20 s: {posts} answered; operation log {log_bytes / 2**20:.1f} MiB; "
          f"halyard-cli said: {err.splitlines()[-1] if err else '-'}")


def names_flood(cli):
    run = Run(cli, 120)
    device = run.device()
    run.post(device, INFORM)
    run.post(device, "")
    first, status, replies = 0, 200, 0
    while status == 200 and replies < 40:
        names = "".join(f"<ParameterInfoStruct><Name>InternetGatewayDevice.F.{first + i}</Name>"
                        f"<Writable>0</Writable></ParameterInfoStruct>" for i in range(300000))
        first += 300000
        body = CWMP.format(id="2", body="<cwmp:GetParameterNamesResponse><ParameterList>" +
                           names + "</ParameterList></cwmp:GetParameterNamesResponse>")
        status = run.post(device, body)
        replies += 1
    err, _, peak_kib = run.finish()
    print(f"names flood: {replies} replies of 300,000 fresh names; peak memory "
          f"{peak_kib / 1024:.0f} MiB; halyard-cli said: {err.splitlines()[-1] if err else '-'}")


def slot_filling(cli):
    run = Run(cli, 60)
    idle = []
    for host in range(100):
        for _ in range(5):
            s = socket.socket()
            s.bind((f"127.0.1.{10 + host}", 0))
            try:
                s.connect(("127.0.0.1", run.port))
            except OSError:
                pass
            idle.append(s)
    started = time.time()
    device = run.device()
    status = run.post(device, INFORM)
    waited = time.time() - started
    run.post(device, "")
    for s in idle:
        s.close()
    run.process.terminate()
    run.finish()
    print(f"slot filling: 100 hosts x 5 idle connections; the device's Inform answered "
          f"{status} after {waited * 1000:.0f} ms")


def guesses(cli):
    run = Run(cli, 25)
    count, lock, end = [0], threading.Lock(), time.time() + 10

    def guesser():
        connection = http.client.HTTPConnection("127.0.0.1", run.port, timeout=30,
                                                source_address=("127.0.0.9", 0))
        while time.time() < end:
            try:
                run.post(connection, INFORM, WRONG)
            except (OSError, http.client.HTTPException):
                return
            with lock:
                count[0] += 1

    threads = [threading.Thread(target=guesser) for _ in range(4)]
    for t in threads:
        t.start()
    time.sleep(5)
    started = time.time()
    device = run.device()
    device_status = run.post(device, INFORM)
    device_ms = (time.time() - started) * 1000
    for t in threads:
        t.join()
    run.post(device, "")
    run.finish()
    print(f"password guessing, 4 connections from one address for 10 s: {count[0]} answered "
          f"({count[0] / 10:.1f}/s); the device meanwhile answered {device_status} in "
          f"{device_ms:.0f} ms")


def main():
    cli = os.path.join(sys.argv[1] if len(sys.argv) > 1 else "build", "bin", "halyard-cli")
    for figure in (names_flood, big_posts, slot_filling, guesses):
        figure(cli)


if __name__ == "__main__":
    main()
