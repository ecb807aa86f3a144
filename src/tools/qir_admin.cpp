// qir-admin: the office's database tool.
#include "platform/Aplicacao.h"
#include "platform/VersaoArquivo.h"
#include "tools/AdminBanco.h"

#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

QTextStream& Saida() {
    static QTextStream s(stdout);
    return s;
}

QTextStream& Erro() {
    static QTextStream s(stderr);
    return s;
}

QString VersaoDoPrograma() {
    const NumerosVersao v = VersaoCompilada();
    return QStringLiteral("%1.%2.%3.%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]);
}

int Uso() {
    Erro() << "Uso:\n"
              "  qir-admin init LOCAL                     cria o banco (ou aplica as migrações que faltam)\n"
              "  qir-admin demo LOCAL                     carrega o escritório de demonstração\n"
              "  qir-admin register-version LOCAL PROGRAMA VERSAO [ARQUIVO.zip]\n"
              "                                           registra a versão de um módulo\n"
              "LOCAL: caminho de um arquivo (banco embutido) ou servidor:caminho (servidor Firebird).\n";
    return 2;
}

int Init(const QString& local) {
    const auto r = TAdminBanco(local).Inicializa();
    Saida() << (r.criado ? "Banco criado: " : "Banco existente: ") << local << "\n";
    if (r.aplicadas.isEmpty())
        Saida() << "Nenhuma migração pendente.\n";
    for (const QString& m : r.aplicadas)
        Saida() << "Migração aplicada: " << m << "\n";
    return 0;
}

int Demo(const QString& local) {
    TAdminBanco(local).CarregaDemo(VersaoDoPrograma());
    Saida() << "Escritório de demonstração carregado em " << local << " (versão do quiosque " << VersaoDoPrograma()
            << ").\n";
    return 0;
}

int RegistraVersao(const QStringList& args) {
    QByteArray arquivo;
    if (args.size() > 4) {
        QFile zip(args[4]);
        if (!zip.open(QIODevice::ReadOnly)) {
            Erro() << "Não foi possível ler " << args[4] << ": " << zip.errorString() << "\n";
            return 1;
        }
        arquivo = zip.readAll();
    }
    TAdminBanco(args[1]).RegistraVersao(args[2], args[3], arquivo);
    Saida() << "Versão " << args[3] << " de " << args[2].toUpper() << " registrada.\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TAplicacaoQt app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 2)
        return Uso();
    try {
        if (args[0] == QLatin1String("init") && args.size() == 2)
            return Init(args[1]);
        if (args[0] == QLatin1String("demo") && args.size() == 2)
            return Demo(args[1]);
        if (args[0] == QLatin1String("register-version") && (args.size() == 4 || args.size() == 5))
            return RegistraVersao(args);
        return Uso();
    } catch (const Exception& e) {
        Erro() << "qir-admin: " << e.Message() << "\n";
        return 1;
    }
}
