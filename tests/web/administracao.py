#!/usr/bin/python3
"""An office set up from the browser alone: on a database made by `qir-admin init` and nothing else
(besides the first administrator), headless Chromium logs in to qir-web and creates the company
with its logo, a group, two services with their colours, a terminal and an attendant, checks that a
refused value comes back beside its field, and saves screenshots of the set-up pages at 1366x768 and
390x844 into $QIR_WEB_CAPTURAS (the README's docs/admin-*.png). The database is
$QIR_ADMINISTRACAO_LOCAL when set (the kiosk's end-to-end test then goes on with it), else a new
embedded one. qir-web runs as the database owner here, as in the embedded demo: the flow creates an
attendant, a change of users that the web's database role may not make. Exits 77 (skipped) where
the browser or its driver is missing."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from navegador_comum import By, abre_chromium, entra, espera, executa, inicia_web, novo_perfil, pula

for programa in ("/usr/bin/chromium", "/usr/bin/chromedriver"):
    if not os.path.exists(programa):
        pula(programa + " is not installed")
ADMIN = os.environ["QIR_ADMIN_EXE"]
CAPTURAS = os.environ.get("QIR_WEB_CAPTURAS", tempfile.gettempdir())
SENHA = "senha-do-administrador"
AQUI = os.path.dirname(os.path.abspath(__file__))
LOGO = os.path.join(AQUI, "..", "..", "db", "demo", "logotipo.png")

# What the office is: the kiosk's test checks these on its screen and its printed ticket.
EMPRESA = {"razaosocial": "Cartório Vila Nova Ltda", "fantasia": "Cartório Vila Nova",
           "endereco": "Rua das Palmeiras", "numeropredio": "210", "bairro": "Vila Nova",
           "cep": "80010000", "cidade": "Curitiba", "telefone": "4133221100", "cnpj": "11222333000181"}
SERVICOS = [("RG", "Carteira de identidade", "$00804000", "clWhite"),
            ("CN", "Certidão de nascimento", "$00207A20", "clYellow")]
MAC = "02-00-00-00-00-31"


def captura(driver, nome):
    os.makedirs(CAPTURAS, exist_ok=True)
    largura = driver.execute_script("return window.innerWidth")
    # The page fits the screen's width: no sideways scrolling of the whole page.
    largo = driver.execute_script("return document.documentElement.scrollWidth")
    assert largo <= largura + 1, "%s is %d px wide at %d px" % (nome, largo, largura)
    destino = os.path.join(CAPTURAS, "admin-%s-%d.png" % (nome, largura))
    altura = driver.execute_script("return document.documentElement.scrollHeight")
    tamanho = driver.get_window_size()
    driver.set_window_size(tamanho["width"], max(tamanho["height"], min(altura + 140, 2400)))
    driver.save_screenshot(destino)
    driver.set_window_size(tamanho["width"], tamanho["height"])
    print("saved", destino)


def preenche(driver, campos):
    for nome, valor in campos.items():
        elemento = driver.find_element(By.NAME, nome)
        if elemento.tag_name == "select":
            elemento.find_element(By.CSS_SELECTOR, "option[value='%s']" % valor).click()
        else:
            elemento.clear()
            elemento.send_keys(valor)


def grava(driver, base, pagina):
    driver.find_element(By.CSS_SELECTOR, "form.cadastro button[type=submit]").click()
    assert espera(lambda: "gravado=1" in driver.current_url, 10), \
        "%s not saved: %s" % (pagina, driver.find_element(By.TAG_NAME, "main").text)
    assert "Alterações gravadas." in driver.find_element(By.TAG_NAME, "main").text


def main():
    local = os.environ.get("QIR_ADMINISTRACAO_LOCAL")
    pasta = None
    if not local:
        pasta = tempfile.mkdtemp(prefix="qir-admin-web-")
        local = os.path.join(pasta, "QIR.FDB")
        executa(ADMIN, "init", local)
    perfil = novo_perfil()
    web = None
    driver = None
    try:
        executa(ADMIN, "admin-user", local, "chefe", "Chefe do Cartório", entrada=SENHA + "\n")
        web, base = inicia_web(local)
        driver = abre_chromium(perfil, 1366, 768)
        driver.get(base + "/admin")
        entra(driver, base, "chefe", SENHA)
        driver.find_element(By.LINK_TEXT, "Administração").click()
        assert espera(lambda: driver.current_url == base + "/admin", 10), driver.current_url
        captura(driver, "inicio")

        # The company: a wrong check digit first, shown beside its field; then the right one.
        driver.get(base + "/admin/empresa")
        preenche(driver, dict(EMPRESA, cnpj="11222333000182", estado="PR"))
        driver.find_element(By.NAME, "logotipo").send_keys(os.path.abspath(LOGO))
        driver.find_element(By.CSS_SELECTOR, "form.cadastro button[type=submit]").click()
        assert espera(lambda: driver.find_elements(By.ID, "erro-cnpj"), 10), driver.page_source[:2000]
        captura(driver, "empresa-recusada")
        preenche(driver, {"cnpj": EMPRESA["cnpj"]})
        driver.find_element(By.NAME, "logotipo").send_keys(os.path.abspath(LOGO))
        grava(driver, base, "empresa")
        assert driver.find_elements(By.CSS_SELECTOR, "img.previa"), "no logo preview"
        captura(driver, "empresa")

        driver.get(base + "/admin/grupos")
        preenche(driver, {"titulo": "Documentos", "ordem": "1", "cor_botao": "clNavy"})
        grava(driver, base, "grupos")
        captura(driver, "grupos")

        for ordem, (sigla, titulo, botao, fonte) in enumerate(SERVICOS, start=1):
            driver.get(base + "/admin/servicos")
            preenche(driver, {"sigla": sigla, "titulo": titulo, "ordem": str(ordem), "cor_botao": botao,
                              "cor_fonte": fonte, "tamanho_fonte": "20"})
            driver.find_element(By.NAME, "id_grupo_tipo").find_elements(By.TAG_NAME, "option")[1].click()
            grava(driver, base, "servicos")
        driver.find_element(By.LINK_TEXT, "Editar").click()
        captura(driver, "servicos")

        driver.get(base + "/admin/guiches")
        preenche(driver, {"mac_address": MAC, "nome_exibicao": "Guichê 1", "atendimento": "TD"})
        for marca in driver.find_elements(By.CSS_SELECTOR, "input[name=tipos]"):
            marca.click()
        grava(driver, base, "guiches")
        captura(driver, "guiches")

        driver.get(base + "/admin/usuarios")
        preenche(driver, {"login": "maria", "nome": "Maria Atendente", "papel": "atendente",
                          "senha": "senha-da-maria"})
        grava(driver, base, "usuarios")
        captura(driver, "usuarios")

        # Twin buttons: each service with its preferential button beside it, on the kiosk's first page.
        driver.get(base + "/admin/regras")
        preenche(driver, {"tela_pref_normal": "N"})
        grava(driver, base, "regras")
        captura(driver, "regras")
        driver.get(base + "/admin/historico")
        assert "Cartório Vila Nova" in driver.find_element(By.TAG_NAME, "main").text
        captura(driver, "historico")

        driver.set_window_size(390, 844)
        for nome in ("inicio", "empresa", "grupos", "servicos", "guiches", "usuarios", "regras", "justificativas",
                     "versoes", "historico"):
            caminho = "/admin" if nome == "inicio" else "/admin/" + nome
            driver.get(base + caminho)
            time.sleep(0.2)
            captura(driver, nome)
    finally:
        if driver:
            driver.quit()
        if web:
            web.terminate()
            web.wait(15)
        shutil.rmtree(perfil, ignore_errors=True)
        if pasta:
            shutil.rmtree(pasta, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    main()
