#!/usr/bin/python3
"""SMTP server for the mail tests, on loopback only.

Three listeners share one fixed test account:
  plain     no STARTTLS; AUTH is offered in the clear (an old office server)
  starttls  STARTTLS offered; AUTH only after it
  tls       TLS from the first byte (implicit)
A fourth, started on its own (--porta-relay alone), is an office relay: no STARTTLS, no AUTH; it
refuses a recipient whose address begins with "recusa-" with a reply that carries markup.
Every message received is written to the output folder as one JSON file (envelope, the session's
TLS and login, the headers and parts as Python's email package decodes them, attachments in
Base64); every AUTH attempt is written as "auth-*.json". Files appear whole (written, then renamed).
"""
import argparse
import base64
import email
import email.policy
import json
import os
import ssl
import threading
import uuid

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def grava(pasta, prefixo, dados):
    nome = prefixo + uuid.uuid4().hex + ".json"
    temporario = os.path.join(pasta, "." + nome + ".tmp")
    with open(temporario, "w", encoding="utf-8") as f:
        json.dump(dados, f, ensure_ascii=False, indent=1)
    os.replace(temporario, os.path.join(pasta, nome))


def usa_tls(servidor):
    return servidor.transport is not None and servidor.transport.get_extra_info("ssl_object") is not None


def decompoe(bruto):
    msg = email.message_from_bytes(bruto, policy=email.policy.default)
    corpo = None
    anexos = []
    for parte in msg.walk():
        if parte.is_multipart():
            continue
        if parte.get_content_disposition() == "attachment":
            anexos.append({
                "nome": parte.get_filename(),
                "tipo": parte.get_content_type(),
                "dados_b64": base64.b64encode(parte.get_payload(decode=True) or b"").decode("ascii"),
            })
        elif corpo is None and parte.get_content_type() == "text/plain":
            corpo = {"texto": parte.get_content(), "charset": parte.get_content_charset()}
    return {
        "cabecalhos": [[nome, str(valor)] for nome, valor in msg.items()],
        "assunto": str(msg.get("Subject", "")),
        "de": str(msg.get("From", "")),
        "para": str(msg.get("To", "")),
        "cc": str(msg.get("Cc", "")),
        "corpo": corpo,
        "anexos": anexos,
    }


class Gravador:
    def __init__(self, nome, pasta):
        self.nome = nome
        self.pasta = pasta

    async def handle_DATA(self, servidor, sessao, envelope):
        autenticacao = getattr(sessao, "qir_auth", None)
        dados = {
            "servidor": self.nome,
            "tls": usa_tls(servidor),
            "auth": autenticacao,
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "bruto_b64": base64.b64encode(envelope.original_content).decode("ascii"),
        }
        dados.update(decompoe(envelope.original_content))
        grava(self.pasta, "msg-", dados)
        return "250 OK"


class Relay(Gravador):
    async def handle_RCPT(self, servidor, sessao, envelope, endereco, opcoes):
        if endereco.startswith("recusa-"):
            return "550 <b>Caixa</b> recusada"
        envelope.rcpt_tos.append(endereco)
        return "250 OK"


def autenticador(nome, pasta, usuario, senha):
    def autentica(servidor, sessao, envelope, mecanismo, dados):
        if not isinstance(dados, LoginPassword):
            return AuthResult(success=False, handled=False)
        login = dados.login.decode("utf-8", "replace")
        sucesso = login == usuario and dados.password.decode("utf-8", "replace") == senha
        grava(pasta, "auth-", {"servidor": nome, "tls": usa_tls(servidor), "mecanismo": mecanismo,
                               "login": login, "sucesso": sucesso})
        if sucesso:
            sessao.qir_auth = {"mecanismo": mecanismo, "login": login}
        return AuthResult(success=sucesso, handled=False)
    return autentica


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--pasta", required=True)
    p.add_argument("--porta-relay", type=int)
    p.add_argument("--cert")
    p.add_argument("--chave")
    p.add_argument("--porta-plain", type=int)
    p.add_argument("--porta-starttls", type=int)
    p.add_argument("--porta-tls", type=int)
    p.add_argument("--usuario")
    p.add_argument("--senha-arquivo")
    a = p.parse_args()
    if a.porta_relay:
        Controller(Relay("relay", a.pasta), hostname="127.0.0.1", port=a.porta_relay).start()
        threading.Event().wait()
    with open(a.senha_arquivo, encoding="utf-8") as f:
        senha = f.read().strip()

    contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    contexto.minimum_version = ssl.TLSVersion.TLSv1_2
    contexto.load_cert_chain(a.cert, a.chave)

    comum = {"hostname": "127.0.0.1", "server_hostname": "localhost", "auth_exclude_mechanism": []}
    servidores = [
        Controller(Gravador("plain", a.pasta), port=a.porta_plain, auth_require_tls=False,
                   authenticator=autenticador("plain", a.pasta, a.usuario, senha), **comum),
        Controller(Gravador("starttls", a.pasta), port=a.porta_starttls, tls_context=contexto,
                   authenticator=autenticador("starttls", a.pasta, a.usuario, senha), **comum),
        Controller(Gravador("tls", a.pasta), port=a.porta_tls, ssl_context=contexto,
                   authenticator=autenticador("tls", a.pasta, a.usuario, senha), **comum),
    ]
    for s in servidores:
        s.start()
    threading.Event().wait()


if __name__ == "__main__":
    main()
