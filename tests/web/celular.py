#!/usr/bin/python3
"""The customer's ticket page of qir-web in a real browser (headless Chromium driven by Selenium) at
a phone's 390x844, on a server copy of the demo office: the page of a waiting ticket (before and
after the day has a history of services), then the page of a ticket followed live through a call,
its start and its finish made with qir-terminal, a ticket that did not print and one of another
day. Saves one screenshot per state, celular-STATE.png, into $QIR_WEB_CAPTURAS. Exits 77
(skipped) where the browser, its driver, isql-fb or the Firebird test server is missing."""
import os
import subprocess
import tempfile
import time

from navegador_comum import By, abre_chromium, copia_banco, encerra, espera, executa, exige, inicia_web, \
    novo_perfil

exige(programas=("/usr/bin/isql-fb",), variaveis=("QIR_SYSDBA_PASSWORD",))
ADMIN = os.environ["QIR_ADMIN_EXE"]
TERMINAL = os.environ["QIR_TERMINAL_EXE"]
CAPTURAS = os.environ.get("QIR_WEB_CAPTURAS", tempfile.gettempdir())


def isql(local, comandos):
    # The password goes in the environment: not on a command line, not in an error message.
    ambiente = dict(os.environ, ISC_USER="SYSDBA", ISC_PASSWORD=os.environ["QIR_SYSDBA_PASSWORD"])
    r = subprocess.run(["/usr/bin/isql-fb", "-q", local], input=comandos, capture_output=True, text=True,
                       timeout=120, env=ambiente)
    if r.returncode != 0 or "Statement failed" in r.stderr:
        raise SystemExit("isql-fb failed: %s" % r.stderr)
    return r.stdout


def sql(local, comandos):
    isql(local, comandos + "\nCOMMIT;\n")


# Four services of Cadastro finished today, 6 to 7 minutes each, within the last half hour (none
# when the day is younger than that: the page then says "calculando…").
HISTORICO = """
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE I INTEGER = 0;
BEGIN
  IF (CURRENT_TIME > TIME '00:40:00') THEN
  WHILE (I < 4) DO BEGIN
    INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, ID_ATEND_TIPO, SIGLA_SENHA, STATUS, PREFERENCIAL, PRESENCIAL,
                             ID_ATEND_TERM, HORA_ATEND, HORA_FIM_ATEND)
    VALUES (NEXT VALUE FOR GEN_ID_ATEND_SENHA, 1, 'CA', 'F', 0, 'S', 1,
            DATEADD(-(30 - 6 * :I) MINUTE TO CURRENT_TIME), DATEADD(-(24 - 6 * :I) MINUTE TO CURRENT_TIME));
    I = I + 1;
  END
END^
SET TERM ; ^
"""


# One Cadastro service finished at counter 1 two minutes ago: a counter at work, too little history.
UM_ATENDIMENTO = """
INSERT INTO ATEND_SENHA (ID_ATEND_SENHA, ID_ATEND_TIPO, SIGLA_SENHA, STATUS, PREFERENCIAL, PRESENCIAL,
                         ID_ATEND_TERM, HORA_ATEND, HORA_FIM_ATEND)
VALUES (NEXT VALUE FOR GEN_ID_ATEND_SENHA, 1, 'CA', 'F', 0, 'S', 1,
        DATEADD(-8 MINUTE TO CURRENT_TIME), DATEADD(-2 MINUTE TO CURRENT_TIME));
"""


def main():
    arquivo, local = copia_banco("celular")
    perfil = novo_perfil()
    web = None
    driver = None
    try:
        executa(ADMIN, "issue-ticket", local, "CA", "normal", "4")
        executa(ADMIN, "issue-ticket", local, "CA", "preferential", "1")
        chaves = [int(c) for c in isql(local, "SET HEADING OFF;\nSELECT ID_ATEND_SENHA FROM ATEND_SENHA "
                                                     "ORDER BY 1;\n").split()]
        links = {c: executa(ADMIN, "ticket-link", local, str(c)).strip() for c in chaves}
        primeira, ultima = chaves[0], chaves[3]
        web, base = inicia_web(local)
        driver = abre_chromium(perfil, 390, 844)
        # The page's own area at a phone's size (the window's would lose the browser's frame).
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": 390, "height": 844, "deviceScaleFactor": 1, "mobile": True})
        os.makedirs(CAPTURAS, exist_ok=True)

        def captura(estado, texto):
            assert espera(lambda: texto in driver.find_element(By.ID, "senha").text, 10), \
                "%s: %r" % (estado, driver.find_element(By.ID, "senha").text)
            largo = driver.execute_script("return document.documentElement.scrollWidth")
            assert largo <= 391, "%s is %d px wide" % (estado, largo)
            destino = os.path.join(CAPTURAS, "celular-%s.png" % estado)
            driver.save_screenshot(destino)
            print("saved", destino)

        # The last normal ticket: the preferential one and three normals ahead; no counter at work
        # yet, then one with no history.
        driver.get(base + links[ultima])
        captura("sem-guiche", "Nenhum guichê está atendendo este serviço agora")
        sql(local, UM_ATENDIMENTO)
        driver.get(base + links[ultima])
        captura("calculando", "calculando")
        assert "4\nsenhas à sua frente" in driver.find_element(By.ID, "senha").text, \
            driver.find_element(By.ID, "senha").text
        sql(local, HISTORICO)
        driver.get(base + links[ultima])
        captura("aguardando", "cerca de")
        assert "(entre " in driver.find_element(By.ID, "senha").text or "(até " in driver.find_element(By.ID, "senha").text, \
            driver.find_element(By.ID, "senha").text

        # The first ticket, followed live: the call names the counter within a second.
        driver.get(base + links[primeira])
        assert espera(lambda: driver.execute_script("return document.getElementById('aviso').textContent") == "", 5)
        time.sleep(0.5)
        executa(TERMINAL, "--local", local, "--mac", "02-00-00-00-00-01", "call")
        chamado = time.monotonic()
        viu = espera(lambda: "Dirija-se ao" in driver.find_element(By.ID, "senha").text, 1.0)
        print("call seen on the ticket's page after %.0f ms" % ((time.monotonic() - chamado) * 1000))
        captura("chamada", "Dirija-se ao Guichê 1")
        assert viu, "the call did not reach the page within 1 s"
        executa(TERMINAL, "--local", local, "--mac", "02-00-00-00-00-01", "start")
        captura("atendimento", "Em atendimento no Guichê 1")
        executa(TERMINAL, "--local", local, "--mac", "02-00-00-00-00-01", "finish")
        captura("finalizada", "Atendimento finalizado")

        sql(local, "UPDATE ATEND_SENHA SET STATUS = 'I' WHERE ID_ATEND_SENHA = %d;" % chaves[1])
        driver.get(base + links[chaves[1]])
        captura("naoimpressa", "não foi impressa")
        sql(local, "UPDATE ATEND_SENHA SET DATA_SENHA = DATEADD(-1 DAY TO DATA_SENHA) WHERE ID_ATEND_SENHA = %d;"
            % chaves[2])
        driver.get(base + links[chaves[2]])
        captura("invalida", "não é mais válida")
    finally:
        encerra(driver, web, perfil, arquivo)
    print("ok")


if __name__ == "__main__":
    main()
