// The style sheet and the script every page loads; written here, no third-party code.
#include "web/PaginasWeb.h"

// One fixed sheet for all pages, built on custom properties for colours. Under 600px wide,
// table.fila rows become a four-column grid: the last header is hidden and the last cell spans the
// whole row. When printing, navigation, sign-out, filters and warnings are hidden, and charts go
// two per row without splitting figures, tables or sections.
QByteArray EstiloCss() {
    return QByteArrayLiteral(
        R"CSS(:root{--fundo:#f4f6f8;--texto:#1c2530;--suave:#5b6775;--borda:#d5dbe1;--destaque:#0b5cad;
--s1:#0b5cad;--s2:#e07b00;--s3:#2f8f4e;--alerta:#b3261e;font-family:"DejaVu Sans","Liberation Sans",Arial,sans-serif}
*{box-sizing:border-box}body{margin:0;background:var(--fundo);color:var(--texto);font-size:16px;line-height:1.4}
.topo{display:flex;flex-wrap:wrap;align-items:center;gap:.5rem 1.5rem;padding:.6rem 1rem;background:#12324f;color:#fff}
.marca{display:flex;flex-direction:column}.marca span{font-size:.8rem;opacity:.8}
nav{display:flex;gap:.25rem;flex-wrap:wrap}nav a{color:#fff;text-decoration:none;padding:.35rem .7rem;border-radius:4px}
nav a[aria-current=page]{background:rgba(255,255,255,.2);font-weight:bold}
.sair{margin-left:auto;display:flex;align-items:center;gap:.5rem}.sair button{font:inherit;padding:.25rem .7rem}
.aviso{background:var(--alerta);color:#fff;padding:.6rem 1rem;font-weight:bold}.aviso.seguranca{background:#8a5a00}
main{padding:1rem;max-width:1400px;margin:0 auto}h1{font-size:1.4rem;margin:.2rem 0 1rem}h2{font-size:1.15rem}
.tabela{overflow-x:auto;margin-bottom:1.2rem}table{border-collapse:collapse;background:#fff;min-width:100%}
caption{text-align:left;font-weight:bold;padding:.4rem 0}th,td{border:1px solid var(--borda);padding:.3rem .5rem}
thead th{background:#e9eef3;font-size:.85rem}tbody th{text-align:left;font-weight:normal}
td.num{text-align:right;font-variant-numeric:tabular-nums}tfoot tr{font-weight:bold;background:#eef2f6}tfoot th{text-align:left}
.momento{color:var(--suave);margin:0 0 .6rem}
.terminais-agora{display:grid;grid-template-columns:repeat(auto-fill,minmax(170px,1fr));gap:.6rem}
.terminal{background:#fff;border:1px solid var(--borda);border-left:6px solid #9aa5b1;border-radius:6px;padding:.5rem .8rem}
.terminal h2{margin:0;font-size:1rem}.terminal p{margin:.2rem 0}.terminal .estado{font-weight:bold}
.terminal.chamando{border-left-color:var(--s2)}.terminal.atendendo{border-left-color:var(--s3)}
.terminal .senha{font-size:1.6rem;font-weight:bold}.terminal .desde{color:var(--suave);font-size:.9rem}
.rede{display:grid;grid-template-columns:repeat(auto-fill,minmax(260px,1fr));gap:.8rem}
.escritorio{background:#fff;border:1px solid var(--borda);border-top:6px solid var(--s3);border-radius:6px;padding:.6rem .9rem}
.escritorio.fora{border-top-color:var(--alerta)}.escritorio.sem-acesso{border-top-color:#9aa5b1;color:var(--suave)}.escritorio h2{margin:0 0 .4rem}.escritorio h2 small{color:var(--suave);font-weight:normal}
.escritorio dl{display:grid;grid-template-columns:auto auto;gap:.15rem .8rem;margin:0}.escritorio dd{margin:0;text-align:right;font-weight:bold}
.filtro{display:flex;flex-wrap:wrap;gap:.5rem 1rem;align-items:end;margin-bottom:1rem}
.filtro input,.filtro button{font:inherit;padding:.25rem .4rem}
.graficos{display:grid;grid-template-columns:repeat(auto-fit,minmax(min(100%,520px),1fr));gap:1rem;margin-bottom:1rem}
figure{margin:0;background:#fff;border:1px solid var(--borda);border-radius:6px;padding:.4rem}
svg.grafico{width:100%;height:auto;display:block;font-size:13px}
.titulo-grafico{font-weight:bold;font-size:15px}.grade{stroke:#e3e7eb}.eixo{stroke:#555}
.escala{text-anchor:end;fill:var(--suave)}.categoria{text-anchor:middle;fill:var(--suave)}.rotulo-eixo{text-anchor:middle}
.serie-1{fill:var(--s1);stroke:var(--s1)}.serie-2{fill:var(--s2);stroke:var(--s2)}.serie-3{fill:var(--s3);stroke:var(--s3)}
rect.barra{stroke:none}polyline.linha{fill:none;stroke-width:2}
.nota{color:var(--suave);font-size:.85rem}.ok{color:var(--s3);font-weight:bold}
.acoes{display:flex;flex-wrap:wrap;gap:.4rem}.acoes form{display:flex;gap:.3rem}.acoes select,.acoes button{font:inherit;padding:.15rem .3rem}
.acoes select{max-width:100%}
button.perigo{color:var(--alerta)}.erro{color:var(--alerta);font-weight:bold}
.submenu{display:flex;flex-wrap:wrap;gap:.3rem;margin:0 0 1rem}.submenu a{padding:.3rem .6rem;border:1px solid var(--borda);border-radius:4px;background:#fff;color:var(--destaque);text-decoration:none}
.submenu a[aria-current=page]{background:var(--destaque);color:#fff}
.indice{display:grid;grid-template-columns:repeat(auto-fill,minmax(230px,1fr));gap:.7rem}
.cartao{display:flex;flex-direction:column;gap:.3rem;background:#fff;border:1px solid var(--borda);border-radius:6px;padding:.8rem;color:inherit;text-decoration:none}
.cartao strong{color:var(--destaque)}.cartao span{color:var(--suave);font-size:.9rem}
form.cadastro{display:grid;grid-template-columns:repeat(auto-fill,minmax(min(100%,260px),1fr));gap:.8rem 1rem;background:#fff;border:1px solid var(--borda);border-radius:6px;padding:1rem;max-width:900px}
.campo{display:flex;flex-direction:column;gap:.2rem}.campo label{font-weight:bold;font-size:.9rem}.campo small{color:var(--suave);font-size:.8rem}
.campo input,.campo select{font:inherit;padding:.4rem;border:1px solid #9aa5b1;border-radius:4px;max-width:100%}
.campo.caixa{flex-direction:row-reverse;justify-content:flex-end;align-items:center;gap:.5rem}.campo.caixa input{width:1.3rem;height:1.3rem}
.campo.recusado input,.campo.recusado select{border:2px solid var(--alerta)}.campo .erro{margin:0;font-size:.85rem}
.marcas{display:flex;flex-wrap:wrap;gap:.3rem .9rem}.marcas label{font-weight:normal}
.botoes{grid-column:1/-1;display:flex;flex-wrap:wrap;gap:.6rem}.botoes button{font:inherit;padding:.5rem 1.4rem;background:var(--destaque);color:#fff;border:0;border-radius:4px}
.botoes button.secundario{background:#fff;color:var(--destaque);border:1px solid var(--destaque)}
.edicao{margin-top:1.2rem}table.cadastro td{vertical-align:middle}svg.amostra{vertical-align:middle}
.logos{display:flex;flex-wrap:wrap;gap:1rem;margin-bottom:1rem}.logos figure{max-width:260px}img.previa{max-width:100%;max-height:140px;display:block;background:#fff}
.previas{display:flex;flex-wrap:wrap;gap:.6rem;margin-bottom:.8rem}svg.botao-previa{width:min(100%,300px);height:auto}
.pagina-login{display:flex;min-height:100vh;align-items:center;justify-content:center}
.login{background:#fff;border:1px solid var(--borda);border-radius:8px;padding:1.5rem;width:min(380px,92vw)}
.login form{display:flex;flex-direction:column;gap:.8rem}.login label{display:flex;flex-direction:column;gap:.2rem}
.login input,.login button{font:inherit;padding:.5rem}.login button{background:var(--destaque);color:#fff;border:0;border-radius:4px}
@media (max-width:600px){main{padding:.6rem}.topo{padding:.5rem .6rem}th,td{padding:.25rem .3rem;font-size:.8rem}
svg.grafico{font-size:17px}.titulo-grafico{font-size:19px}
.graficos{grid-template-columns:1fr}
table.fila{min-width:0;width:100%}table.fila tr{display:grid;grid-template-columns:1fr 1fr 1.4fr 1fr}
table.fila thead th:last-child{display:none}table.fila td:last-child{grid-column:1/-1}
.acoes form{flex-wrap:wrap}.acoes select{flex:1}}
@media print{.topo nav,.sair,.filtro,.aviso{display:none}.topo{background:none;color:#000;padding:0}body{background:#fff;font-size:11pt}
main{max-width:none;padding:0}.graficos{grid-template-columns:1fr 1fr}figure,table,section{break-inside:avoid}
.tabela{overflow:visible}a{color:inherit;text-decoration:none}}
)CSS");
}

// The submit and click listeners are added before the early return, so confirmations and printing
// work on every page. Only a page with #aviso-banco opens the WebSocket: wss under HTTPS, at the
// body's data-ao-vivo path or "/ao-vivo". Each message hides or shows the database warning,
// replaces #agora's HTML when "agora" is a non-empty string, and stores "versao" on the body.
// Close code 1008 (policy violation) sends the browser to /login; any other close shows a notice
// and reconnects after 2 seconds.
QByteArray ScriptPainel() {
    return QByteArrayLiteral(R"JS("use strict";
// Live updates: the server pushes the database's state (and the "Agora" part) on a WebSocket.
(function () {
  // Forms that ask first: the question is data of the page, never code in it.
  document.addEventListener("submit", function (e) {
    var pergunta = e.target.getAttribute && e.target.getAttribute("data-confirma");
    if (pergunta && !window.confirm(pergunta)) e.preventDefault();
  });
  // The report's print button.
  document.addEventListener("click", function (e) {
    if (e.target.classList && e.target.classList.contains("imprimir")) window.print();
  });
  var aviso = document.getElementById("aviso-banco");
  var agora = document.getElementById("agora");
  if (!aviso) return;
  function mostraAviso(texto) {
    if (texto) { aviso.textContent = texto; aviso.hidden = false; } else { aviso.hidden = true; }
  }
  function conecta() {
    var ws = new WebSocket((location.protocol === "https:" ? "wss://" : "ws://") + location.host +
                        (document.body.getAttribute("data-ao-vivo") || "/ao-vivo"));
    ws.onmessage = function (e) {
      var m = JSON.parse(e.data);
      mostraAviso(m.banco ? "" : m.motivo);
      if (agora && typeof m.agora === "string" && m.agora !== "") agora.innerHTML = m.agora;
      document.body.setAttribute("data-versao", m.versao);
    };
    ws.onclose = function (e) {
      if (e.code === 1008) { location.href = "/login"; return; }
      mostraAviso("Sem contato com o servidor do painel. Tentando novamente…");
      setTimeout(conecta, 2000);
    };
  }
  conecta();
})();
)JS");
}
