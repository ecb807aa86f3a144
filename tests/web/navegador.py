#!/usr/bin/python3
"""qir-web in a real browser (headless Chromium driven by Selenium) on a server copy of the demo
office: logs in as a supervisor, sees "Agora" change after a call made with qir-terminal, and saves
screenshots of the pages at 1366x768 and 390x844 into $QIR_WEB_CAPTURAS. Exits 77 (skipped) where
the browser, its driver or the Firebird test server is missing."""
import datetime
import os
import re
import shutil
import socket
import stat
import subprocess
import sys
import tempfile
import time
import uuid

PULA = 77


def pula(motivo):
    print("skipped:", motivo)
    sys.exit(PULA)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
except ImportError:
    pula("python3-selenium is not installed")

for programa in ("/usr/bin/chromium", "/usr/bin/chromedriver"):
    if not os.path.exists(programa):
        pula(programa + " is not installed")
if not os.environ.get("QIR_FB_SERVER") or not os.environ.get("QIR_FB_SERVER_DIR"):
    pula("QIR_FB_SERVER is not set: this test needs the Firebird server")

ADMIN = os.environ["QIR_ADMIN_EXE"]
WEB = os.environ["QIR_WEB_EXE"]
TERMINAL = os.environ["QIR_TERMINAL_EXE"]
CAPTURAS = os.environ.get("QIR_WEB_CAPTURAS", tempfile.gettempdir())
SENHA = "senha-do-navegador"


def executa(*argumentos, entrada=None):
    r = subprocess.run(argumentos, input=entrada, capture_output=True, text=True, timeout=120)
    if r.returncode != 0:
        raise SystemExit("%s failed: %s" % (" ".join(argumentos), r.stderr))
    return r.stdout


def porta_livre():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def espera(condicao, prazo, passo=0.02):
    limite = time.monotonic() + prazo
    while time.monotonic() < limite:
        if condicao():
            return True
        time.sleep(passo)
    return condicao()


def main():
    arquivo = os.path.join(os.environ["QIR_FB_SERVER_DIR"], "web-%s.fdb" % uuid.uuid4().hex)
    shutil.copyfile(os.environ["QIR_BANCO_MODELO"], arquivo)
    os.chmod(arquivo, stat.S_IRUSR | stat.S_IWUSR | stat.S_IRGRP | stat.S_IWGRP | stat.S_IROTH | stat.S_IWOTH)
    local = "%s:%s" % (os.environ["QIR_FB_SERVER"], arquivo)
    perfil = tempfile.mkdtemp(prefix="qir-chromium-")
    web = None
    driver = None
    try:
        executa(ADMIN, "user", local, "gerente", "Gerente do Escritório", "--supervisor")
        executa(ADMIN, "user-password", local, "gerente", entrada=SENHA + "\n")
        ontem = (datetime.date.today() - datetime.timedelta(days=1)).isoformat()
        executa(ADMIN, "demo-day", local, ontem)
        executa(ADMIN, "issue-ticket", local, "CA", "normal", "4")
        executa(ADMIN, "issue-ticket", local, "IN", "preferential", "2")
        porta = porta_livre()
        web = subprocess.Popen([WEB, "--local", local, "--listen", "127.0.0.1:%d" % porta],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        linha = web.stdout.readline()
        if "servindo" not in linha:
            linha += web.stdout.readline()
        assert "servindo" in linha, linha
        base = "http://127.0.0.1:%d" % porta

        opcoes = webdriver.ChromeOptions()
        opcoes.binary_location = "/usr/bin/chromium"
        for opcao in ("--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
                      "--disable-background-networking", "--disable-component-update", "--disable-sync",
                      "--user-data-dir=" + perfil, "--window-size=1366,768", "--lang=pt-BR"):
            opcoes.add_argument(opcao)
        driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=opcoes)
        driver.set_window_size(1366, 768)

        # Without a session the dashboard sends the browser to the login.
        driver.get(base + "/")
        assert driver.current_url.endswith("/login"), driver.current_url
        driver.find_element(By.NAME, "login").send_keys("gerente")
        driver.find_element(By.NAME, "senha").send_keys(SENHA)
        driver.find_element(By.CSS_SELECTOR, "form button[type=submit]").click()
        assert espera(lambda: driver.current_url == base + "/", 10), driver.current_url
        assert espera(lambda: driver.execute_script("return document.body.getAttribute('data-versao')"), 10)
        agora = driver.find_element(By.ID, "agora")
        assert "Chamando" not in agora.text

        executa(TERMINAL, "--local", local, "--mac", "02-00-00-00-00-01", "call")
        chamado = time.monotonic()
        viu = espera(lambda: "Chamando" in driver.find_element(By.ID, "agora").text, 1.0)
        atraso = time.monotonic() - chamado
        print("call seen on the page after %.0f ms" % (atraso * 1000))
        assert viu, "the call did not reach the page within 1 s"
        # The terminal's mode decides which of today's tickets comes first.
        assert re.search(r"\b(CA|IN)-[12]\b", driver.find_element(By.ID, "agora").text)

        paginas = [("agora", "/"), ("dia", "/dia?data=" + ontem),
                   ("relatorio", "/relatorio?de=%s&ate=%s" % ((datetime.date.today() - datetime.timedelta(days=6)).isoformat(),
                                                              datetime.date.today().isoformat()))]
        for largura, altura in ((1366, 768), (390, 844)):
            driver.set_window_size(largura, altura)
            for nome, caminho in paginas:
                driver.get(base + caminho)
                time.sleep(0.3)
                # The page fits the screen's width: no sideways scrolling of the whole page.
                largo = driver.execute_script("return document.documentElement.scrollWidth")
                visivel = driver.execute_script("return document.documentElement.clientWidth")
                assert largo <= visivel + 1, "%s at %d px is %d px wide" % (nome, largura, largo)
                destino = os.path.join(CAPTURAS, "web-%s-%dx%d.png" % (nome, largura, altura))
                os.makedirs(CAPTURAS, exist_ok=True)
                driver.save_screenshot(destino)
                print("saved", destino)
        # Charts carry bars with values on hover.
        driver.get(base + "/dia?data=" + ontem)
        barras = driver.find_elements(By.CSS_SELECTOR, "svg rect.barra")
        assert len(barras) > 10, len(barras)
    finally:
        if driver:
            driver.quit()
        if web:
            web.terminate()
            try:
                codigo = web.wait(15)
            except subprocess.TimeoutExpired:
                web.kill()
                codigo = None
            if codigo != 0:
                raise SystemExit("qir-web did not end cleanly on SIGTERM: %s" % codigo)
        shutil.rmtree(perfil, ignore_errors=True)
        try:
            os.remove(arquivo)
        except OSError:
            pass
    print("ok")


if __name__ == "__main__":
    main()
