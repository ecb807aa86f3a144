"""What the browser tests of qir-web share: the checks that skip them (exit 77) where the browser, its
driver or the Firebird test server is missing, a server copy of the demo office, qir-web started on
it, headless Chromium driven by Selenium, and the clean-up."""
import os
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
    from selenium.webdriver.common.by import By  # noqa: F401 (for the tests)
except ImportError:
    pula("python3-selenium is not installed")


def exige(programas=(), variaveis=()):
    """Skips the test unless the browser, its driver, `programas` and the Firebird server's
    variables (and `variaveis`) are there."""
    for programa in ("/usr/bin/chromium", "/usr/bin/chromedriver") + tuple(programas):
        if not os.path.exists(programa):
            pula(programa + " is not installed")
    for variavel in ("QIR_FB_SERVER", "QIR_FB_SERVER_DIR") + tuple(variaveis):
        if not os.environ.get(variavel):
            pula(variavel + " is not set: this test needs the Firebird server")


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


def copia_banco(prefixo):
    """A copy of the template database in the server's folder: (file, LOCAL)."""
    arquivo = os.path.join(os.environ["QIR_FB_SERVER_DIR"], "%s-%s.fdb" % (prefixo, uuid.uuid4().hex))
    shutil.copyfile(os.environ["QIR_BANCO_MODELO"], arquivo)
    os.chmod(arquivo, stat.S_IRUSR | stat.S_IWUSR | stat.S_IRGRP | stat.S_IWGRP | stat.S_IROTH | stat.S_IWOTH)
    return arquivo, "%s:%s" % (os.environ["QIR_FB_SERVER"], arquivo)


def inicia_web(local):
    """qir-web on LOCAL on a free loopback port, once it says it serves: (process, base address)."""
    porta = porta_livre()
    web = subprocess.Popen([os.environ["QIR_WEB_EXE"], "--local", local, "--listen", "127.0.0.1:%d" % porta],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    linha = web.stdout.readline()
    if "servindo" not in linha:
        linha += web.stdout.readline()
    assert "servindo" in linha, linha
    return web, "http://127.0.0.1:%d" % porta


def abre_chromium(perfil, largura, altura):
    opcoes = webdriver.ChromeOptions()
    opcoes.binary_location = "/usr/bin/chromium"
    for opcao in ("--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--user-data-dir=" + perfil, "--window-size=%d,%d" % (largura, altura), "--lang=pt-BR"):
        opcoes.add_argument(opcao)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=opcoes)
    driver.set_window_size(largura, altura)
    return driver


def entra(driver, base, login, senha):
    """Logs in on the login page the browser shows now; waits for the office's first page."""
    assert driver.current_url.endswith("/login"), driver.current_url
    driver.find_element(By.NAME, "login").send_keys(login)
    driver.find_element(By.NAME, "senha").send_keys(senha)
    driver.find_element(By.CSS_SELECTOR, "form button[type=submit]").click()
    assert espera(lambda: driver.current_url == base + "/", 10), driver.current_url


def encerra(driver, web, perfil, arquivo):
    """Closes the browser, stops qir-web with SIGTERM and removes the profile and the database copy.
    Returns qir-web's exit status (None when it had to be killed or never started)."""
    codigo = None
    if driver:
        driver.quit()
    if web:
        web.terminate()
        try:
            codigo = web.wait(15)
        except subprocess.TimeoutExpired:
            web.kill()
    shutil.rmtree(perfil, ignore_errors=True)
    try:
        os.remove(arquivo)
    except OSError:
        pass
    return codigo


def novo_perfil():
    return tempfile.mkdtemp(prefix="qir-chromium-")
