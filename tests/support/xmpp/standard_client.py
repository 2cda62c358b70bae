#!/usr/bin/python3
"""A standard XMPP client for the chat tests: Debian's slixmpp, not the program's own stack.

Logs in, sends the messages it is given the way slixmpp writes them (its own stanza ids
unless one is given), waits for the server's answer to a ping sent after them (the server
has routed them by then), logs out and writes the ids the messages went with to --out as
JSON ({"ids": [...]}). Exits non-zero when it could not log in or the server did not answer.
"""
import argparse
import asyncio
import json
import logging
import sys

import slixmpp


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--jid", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--host", required=True)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--ca", required=True)
    parser.add_argument("--messages", required=True, help="a JSON file: a list of {to, type, subject, body, id, withoutId}")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    logging.basicConfig(level=logging.WARNING, stream=sys.stderr)

    with open(args.messages, encoding="utf-8") as f:
        messages = json.load(f)
    client = slixmpp.ClientXMPP(args.jid, args.password)
    client.ca_certs = args.ca
    client.register_plugin("xep_0199")
    sent = []
    answered = []

    async def session_start(_event):
        client.send_presence()
        for m in messages:
            message = client.make_message(mto=m["to"], mbody=m.get("body"), msubject=m.get("subject"),
                                          mtype=m.get("type", "chat"))
            if m.get("id"):
                message["id"] = m["id"]
            if m.get("withoutId"):
                del message["id"]
            sent.append(message["id"])
            message.send()
        try:
            await client.plugin["xep_0199"].ping(timeout=10)
            answered.append(True)
        finally:
            client.disconnect()

    client.add_event_handler("session_start", session_start)
    client.add_event_handler("failed_auth", lambda _event: client.disconnect())
    client.connect((args.host, args.port))
    loop = asyncio.get_event_loop()
    try:
        loop.run_until_complete(asyncio.wait_for(client.disconnected, 30))
    except asyncio.TimeoutError:
        print("standard client: no end within 30 s", file=sys.stderr)
    with open(args.out, "w", encoding="utf-8") as f:
        json.dump({"ids": sent}, f)
    return 0 if answered else 1


if __name__ == "__main__":
    sys.exit(main())
