"""A real SMTP submission server for the tests, on loopback: aiosmtpd with AUTH PLAIN and LOGIN
(only once TLS is on), STARTTLS or TLS on connect, delivering each message into a Maildir with a
Delivered-To line per recipient. Prints "PORT <n>" once it listens; runs until killed.

    smtp_test_server.py --maildir DIR --user U --password P [--cert C --key K] [--mode M] [--stall-data]

M is "starttls" (the default), "tls" (TLS on connect) or "plain" (no TLS; AUTH is then allowed
without it). With --stall-data the server takes a message's data, prints "STALLED" and never answers it."""
import argparse
import asyncio
import mailbox
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Delivery:
    def __init__(self, maildir, stall):
        self.maildir = mailbox.Maildir(maildir, create=True)
        self.stall = stall

    async def handle_DATA(self, server, session, envelope):
        if self.stall:
            print("STALLED", flush=True)
            await asyncio.sleep(3600)
        head = b"".join(b"Delivered-To: " + r.encode() + b"\r\n" for r in envelope.rcpt_tos)
        self.maildir.add(head + envelope.original_content)
        return "250 OK delivered"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--maildir", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--mode", default="starttls", choices=["starttls", "tls", "plain"])
    parser.add_argument("--stall-data", action="store_true")
    args = parser.parse_args()

    context = None
    if args.mode != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login == args.user.encode()
              and auth_data.password == args.password.encode())
        return AuthResult(success=ok, handled=False)

    handler = Delivery(args.maildir, args.stall_data)

    def factory():
        return SMTP(handler, hostname="localhost", ident="quillet test server",
                    tls_context=context if args.mode == "starttls" else None,
                    require_starttls=args.mode == "starttls",
                    authenticator=authenticate, auth_required=True,
                    auth_require_tls=args.mode == "starttls")

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(loop.create_server(
        factory, "127.0.0.1", 0, ssl=context if args.mode == "tls" else None))
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    loop.run_forever()


if __name__ == "__main__":
    sys.exit(main())
