#!/usr/bin/env python3
"""A device with a strict XML stack: every reply of the ACS is read with Python's
xml.etree.ElementTree (expat with namespaces), which refuses an unbound prefix as
a strict device does. Answers a read, a set and an attributes read.

Usage: strict_device.py ACS_URL [CA_FILE]   (CA_FILE: the certificate an https://
ACS is checked against, with Python's ssl module and its default checks.) Exit status 0 once the ACS closed the session
with 204; 2 when a reply did not parse; 3 for anything else unexpected."""
import ssl
import sys
import urllib.request
import xml.etree.ElementTree as ET

SOAP = "http://schemas.xmlsoap.org/soap/envelope/"
CWMP = "urn:dslforum-org:cwmp-1-0"
CONTEXT = ssl.create_default_context(cafile=sys.argv[2]) if len(sys.argv) > 2 else None


def envelope(cwmp_id, body):
    return ('<soap:Envelope xmlns:soap="%s" xmlns:cwmp="%s" '
            'xmlns:xsd="http://www.w3.org/2001/XMLSchema" '
            'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">'
            '<soap:Header><cwmp:ID soap:mustUnderstand="1">%s</cwmp:ID></soap:Header>'
            '<soap:Body>%s</soap:Body></soap:Envelope>' % (SOAP, CWMP, cwmp_id, body))


def post(url, body):
    request = urllib.request.Request(url, data=body.encode(), method="POST",
                                     headers={"Content-Type": "text/xml; charset=utf-8"})
    with urllib.request.urlopen(request, timeout=30, context=CONTEXT) as response:
        return response.status, response.read().decode()


def answer(rpc):
    """The reply to one RPC, by its local name and its arguments."""
    name = rpc.tag.split("}")[-1]
    if name == "GetParameterNames":
        path = rpc.findtext("ParameterPath")
        return ("<cwmp:GetParameterNamesResponse><ParameterList>"
                "<ParameterInfoStruct><Name>%sManufacturer</Name><Writable>0</Writable>"
                "</ParameterInfoStruct></ParameterList></cwmp:GetParameterNamesResponse>" % path)
    if name == "GetParameterValues":
        names = [s.text for s in rpc.find("ParameterNames")]
        structs = "".join("<ParameterValueStruct><Name>%s%s</Name>"
                          "<Value xsi:type=\"xsd:string\">Acme</Value></ParameterValueStruct>"
                          % (n, "Manufacturer" if n.endswith(".") else "") for n in names)
        return ("<cwmp:GetParameterValuesResponse><ParameterList>%s</ParameterList>"
                "</cwmp:GetParameterValuesResponse>" % structs)
    if name == "SetParameterValues":
        rpc.find("ParameterList").find("ParameterValueStruct").findtext("Name")
        return "<cwmp:SetParameterValuesResponse><Status>0</Status></cwmp:SetParameterValuesResponse>"
    if name == "GetParameterAttributes":
        path = [s.text for s in rpc.find("ParameterNames")][0]
        return ("<cwmp:GetParameterAttributesResponse><ParameterList>"
                "<ParameterAttributeStruct><Name>%s</Name><Notification>2</Notification>"
                "<AccessList></AccessList></ParameterAttributeStruct></ParameterList>"
                "</cwmp:GetParameterAttributesResponse>" % path)
    raise ValueError("no answer for " + name)


def main():
    url = sys.argv[1]
    status, text = post(url, envelope("1", "<cwmp:Inform><DeviceId><Manufacturer>Acme"
                                           "</Manufacturer><SerialNumber>S1</SerialNumber>"
                                           "</DeviceId><Event><EventStruct><EventCode>"
                                           "6 CONNECTION REQUEST</EventCode></EventStruct>"
                                           "</Event><MaxEnvelopes>1</MaxEnvelopes>"
                                           "</cwmp:Inform>"))
    for _ in range(20):
        if status == 204:
            print("closed")
            return 0
        try:
            root = ET.fromstring(text)
        except ET.ParseError as error:
            print("refused: %s" % error)
            return 2
        cwmp_id = root.find("{%s}Header/{%s}ID" % (SOAP, CWMP)).text
        rpc = list(root.find("{%s}Body" % SOAP))[0]
        print(rpc.tag.split("}")[-1])
        if rpc.tag == "{%s}InformResponse" % CWMP:
            status, text = post(url, "")
        else:
            status, text = post(url, envelope(cwmp_id, answer(rpc)))
    return 3


if __name__ == "__main__":
    sys.exit(main())
