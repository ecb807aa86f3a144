#!/usr/bin/python3
"""qir-web in a real browser (headless Chromium driven by Selenium) on a server copy of the demo
office: logs in as a supervisor, sees "Agora" change after a call made with qir-terminal, cancels a
ticket from the queue page after its confirmation, and saves screenshots of the pages at 1366x768
and 390x844 into $QIR_WEB_CAPTURAS; on the queue page every service name of the transfer lists
shows whole, on the screen; the day's and the report's pages show the estimate's measured error.
Exits 77 (skipped) where
the browser, its driver or the Firebird test server is missing."""
import datetime
import os
import tempfile
import re
import time

from navegador_comum import By, abre_chromium, copia_banco, encerra, entra, espera, executa, exige, \
    inicia_web, novo_perfil

exige()
ADMIN = os.environ["QIR_ADMIN_EXE"]
TERMINAL = os.environ["QIR_TERMINAL_EXE"]
CAPTURAS = os.environ.get("QIR_WEB_CAPTURAS", tempfile.gettempdir())
SENHA = "senha-do-navegador"

# The options of the queue page's lists whose text is wider than their list, or lists that end
# beyond the page's right edge (the arrow of a list takes about 16 px).
CORTADAS = """
const medida = document.createElement("canvas").getContext("2d");
const largura = document.documentElement.clientWidth;
const cortadas = [];
for (const lista of document.querySelectorAll("table.fila select")) {
  const estilo = getComputedStyle(lista);
  medida.font = estilo.font;
  const espaco = lista.clientWidth - parseFloat(estilo.paddingLeft) - parseFloat(estilo.paddingRight) - 16;
  for (const opcao of lista.options)
    if (medida.measureText(opcao.text).width > espaco) cortadas.push(opcao.text);
  if (lista.getBoundingClientRect().right > largura) cortadas.push("fora da tela: " + lista.name);
}
return cortadas;
"""


def main():
    arquivo, local = copia_banco("web")
    perfil = novo_perfil()
    web = None
    driver = None
    try:
        executa(ADMIN, "user", local, "gerente", "Gerente do Escritório", "--supervisor")
        executa(ADMIN, "user-password", local, "gerente", entrada=SENHA + "\n")
        ontem = (datetime.date.today() - datetime.timedelta(days=1)).isoformat()
        executa(ADMIN, "demo-day", local, ontem)
        executa(ADMIN, "estimate-error", local)
        executa(ADMIN, "issue-ticket", local, "CA", "normal", "4")
        executa(ADMIN, "issue-ticket", local, "IN", "preferential", "2")
        web, base = inicia_web(local)
        driver = abre_chromium(perfil, 1366, 768)

        # Without a session the dashboard sends the browser to the login.
        driver.get(base + "/")
        entra(driver, base, "gerente", SENHA)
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

        paginas = [("agora", "/"), ("dia", "/dia?data=" + ontem), ("fila", "/fila"),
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
                if nome == "fila":
                    assert driver.find_elements(By.CSS_SELECTOR, "table.fila select")
                    cortadas = driver.execute_script(CORTADAS)
                    assert not cortadas, "cut at %d px: %s" % (largura, cortadas)
                destino = os.path.join(CAPTURAS, "web-%s-%dx%d.png" % (nome, largura, altura))
                os.makedirs(CAPTURAS, exist_ok=True)
                driver.save_screenshot(destino)
                print("saved", destino)
        # Charts carry bars with values on hover.
        driver.get(base + "/dia?data=" + ontem)
        barras = driver.find_elements(By.CSS_SELECTOR, "svg rect.barra")
        assert len(barras) > 10, len(barras)
        # Yesterday's estimate was measured: its error on the day and in the report; today's not yet.
        texto = driver.find_element(By.TAG_NAME, "main").text
        assert re.search(r"Espera estimada deste dia: erro mediano de \d+,\d min em \d+ senhas medidas", texto), texto
        driver.get(base + "/relatorio?de=%s&ate=%s" % (ontem, datetime.date.today().isoformat()))
        texto = driver.find_element(By.TAG_NAME, "main").text
        assert "Espera estimada, por dia medido" in texto, texto
        assert re.search(r"Espera estimada no período: erro mediano de", texto), texto
        driver.get(base + "/dia")
        assert "ainda não foi medida" in driver.find_element(By.TAG_NAME, "main").text

        # Cancelling from the queue page asks first, through our script: the content policy allows
        # no inline handler. Declined, nothing is sent; accepted, the ticket is cancelled.
        driver.set_window_size(1366, 768)
        driver.get(base + "/fila")
        pergunta = driver.find_element(By.CSS_SELECTOR, "form[data-confirma]").get_attribute("data-confirma")
        driver.find_element(By.CSS_SELECTOR, "form[data-confirma] button").click()
        alerta = driver.switch_to.alert
        assert alerta.text == pergunta, alerta.text
        alerta.dismiss()
        time.sleep(0.5)
        assert driver.current_url == base + "/fila", driver.current_url
        driver.find_element(By.CSS_SELECTOR, "form[data-confirma] button").click()
        driver.switch_to.alert.accept()
        assert espera(lambda: "cancelada." in driver.find_element(By.TAG_NAME, "main").text, 10), driver.page_source
    finally:
        codigo = encerra(driver, web, perfil, arquivo)
        if web and codigo != 0:
            raise SystemExit("qir-web did not end cleanly on SIGTERM: %s" % codigo)
    print("ok")


if __name__ == "__main__":
    main()
