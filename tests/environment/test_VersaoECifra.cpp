#include "environment/VersaoECifra.h"
#include "platform/Configuracoes.h"
#include "platform/Excecoes.h"
#include "platform/VersaoArquivo.h"
#include "support/Suporte.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Each part is compared as a number: 9 -> 10 is an update in every part, however the texts sort.
TEST(ExisteVersaoNova, Casos) {
    struct Caso {
        const char* atual;
        const char* nova;
        bool esperado;
    } casos[] = {
        {"9.0.0.0", "10.0.0.0", true},   {"10.0.0.0", "9.0.0.0", false},
        {"1.9.0.0", "1.10.0.0", true},   {"1.10.0.0", "1.9.0.5", false},
        {"1.0.9.0", "1.0.10.0", true},   {"1.0.10.0", "1.0.9.0", false},
        {"1.0.0.9", "1.0.0.10", true},   {"1.0.0.10", "1.0.0.9", false},
        {"1.0.99.0", "1.0.100.0", true}, {"1.0.123.0", "1.0.12.9", false},
        {"1.0.5.12", "1.0.5.12", false}, {"1.0.5.12", "1.0.5.11", false},
        {"1.0.5.12", "", false},          // nothing registered
        {"1.0.5.12", "1.0.6", true},      // a missing part is 0
        {"1.0.5", "1.0.5.1", true},
        {"1.0.0.1", " 1.0.0.2 ", true},   // as a CHAR column pads it
    };
    for (const auto& c : casos)
        EXPECT_EQ(ExisteVersaoNova(c.atual, c.nova), c.esperado) << c.atual << " -> " << c.nova;
}

TEST(ExisteVersaoNova, TextoQueNaoEVersao) {
    for (const char* texto :
         {"1.0.5.x", "1.0.5.beta", "1.0.5.", "1..0.5", "1.0.0.0.1", "1.0.0.70000", "-1.0.0.0"}) {
        EXPECT_THROW(ExisteVersaoNova(texto, "1.0.5.3"), EConvertError) << texto;
        EXPECT_THROW(ExisteVersaoNova("1.0.5.3", texto), EConvertError) << texto;
    }
}

TEST(ExisteVersaoNova, FechaOFormularioSoQuandoHaVersaoNova) {
    QWidget* formulario = new QWidget;
    formulario->show();
    QPointer<QWidget> vigia(formulario);

    EXPECT_FALSE(ExisteVersaoNova("1.0.0.2", "1.0.0.1", &formulario));
    EXPECT_EQ(formulario, vigia.data());
    EXPECT_TRUE(formulario->isVisible());

    EXPECT_TRUE(ExisteVersaoNova("1.0.0.1", "1.0.0.2", &formulario));
    EXPECT_EQ(formulario, nullptr);
    EXPECT_TRUE(vigia.isNull());

    EXPECT_TRUE(ExisteVersaoNova("1.0.0.1", "1.0.0.2", &formulario)); // an emptied reference is left alone
    EXPECT_TRUE(ExisteVersaoNova("1.0.0.1", "1.0.0.2", nullptr));
}

TEST(CompletaEsquerda, Casos) {
    struct Caso {
        QString texto;
        int largura;
        QChar preenchimento;
        QString esperado;
    } casos[] = {
        {"7", 2, u'0', "07"},     {"123", 2, u'0', "12"},      {"", 2, u'0', "00"}, {"abc", 0, u'x', ""},
        {"ab", 5, u'*', "***ab"}, {"abcde", 5, u' ', "abcde"}, {"", 0, u'0', ""},   {"x", -3, u'0', ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(CompletaEsquerda(c.texto, c.largura, c.preenchimento), c.esperado)
            << c.texto.toStdString() << " " << c.largura;
}

TEST(NumeroVerificador, CasosCalculadosAMao) {
    struct Caso {
        const char* texto;
        int esperado;
    } casos[] = {
        // S1 = 10+18+24+28+30+30+28+24+18 = 210, 210 mod 11 = 1, c1 = 10 -> 0;
        // S2 = 0 + 9*3+8*4+7*5+6*6+5*7+4*8+3*9+2*10 = 244, mod 11 = 2, c2 = 9; N = 9 -> 19.
        {"123456789", 19},
        // S1 = 3*10+1*9+4*8+1*7+5*6+9*5+2*4+6*3+5*2 = 189, mod 11 = 2, c1 = 9;
        // S2 = 18 + 5*3+6*4+2*5+9*6+5*7+1*8+4*9+1*10 = 210, mod 11 = 1, c2 = 10 -> 0; N = 90.
        {"314159265", 90},
        // S1 = 3*6+9*4+7*2 = 68, mod 11 = 2, c1 = 9; S2 = 18 + 7*3+9*5+3*7 = 105, mod 11 = 6, c2 = 5;
        // N = 95 -> 85.
        {"000030907", 85},
        // S1 = 7*6+4*5+7*4+7*3+5*2 = 121, mod 11 = 0, c1 = 11 -> 0; S2 = 0 + 5*3+7*4+7*5+4*6+7*7 = 151,
        // mod 11 = 8, c2 = 3; N = 3 -> 18.
        {"000074775", 18},
        // S1 = 3*6+8*5+8*4+8*3+3*2 = 120, mod 11 = 10, c1 = 1; S2 = 2 + 3*3+8*4+8*5+8*6+3*7 = 152,
        // mod 11 = 9, c2 = 2; N = 12 -> 22.
        {"000038883", 22},
        // S1 = 9*6+1*5+7*4+2*3+4*2 = 101, mod 11 = 2, c1 = 9;
        // S2 = 18 + 4*3+2*4+7*5+1*6+9*7 = 142, mod 11 = 10, c2 = 1; N = 91 -> 81.
        {"000091724", 81},
        // All zeros: c1 = c2 = 11 -> 0; N = 0 -> 15.
        {"000000000", 15},
        // Only the first nine characters count.
        {"123456789X", 19},
    };
    for (const auto& c : casos)
        EXPECT_EQ(NumeroVerificador(c.texto), c.esperado) << c.texto;
}

TEST(NumeroVerificador, SempreEntre15E90) {
    for (qint64 i = 0; i < 20000; ++i) {
        const QString texto = QStringLiteral("%1").arg(i * 48271 % 1000000000, 9, 10, QChar(u'0'));
        const int n = NumeroVerificador(texto);
        ASSERT_TRUE(n >= 15 && n <= 90) << texto.toStdString() << " -> " << n;
    }
}

TEST(NumeroVerificador, NaoDigitoLevantaErro) {
    for (const QString& texto : {QString("12345678X"), QString("1234"), QString(), QString(" 23456789"),
                                 QString("1234-6789"), QString::fromUtf8("１23456789")})
        EXPECT_THROW(NumeroVerificador(texto), EConvertError) << texto.toStdString();
}

TEST(ChaveSenhaEmail, VemDosDezPrimeirosDigitosDaConstante) {
    {
        VariavelAmbienteTeste constante("QIR_MAIL_KEY_CONSTANT", "12345678901234");
        EXPECT_EQ(ChaveSenhaEmail(), 19);
    }
    {
        VariavelAmbienteTeste constante("QIR_MAIL_KEY_CONSTANT", "31415926535897");
        EXPECT_EQ(ChaveSenhaEmail(), 90);
    }
}

TEST(DecifraSenha, VetorCalculadoAMao) {
    VariavelAmbienteTeste multiplicador("QIR_CIPHER_MULTIPLIER", "3");
    VariavelAmbienteTeste soma("QIR_CIPHER_ADDEND", "5");
    // "QUJD" = 16 + 64*20 + 4096*9 + 262144*3 = 0x0C9510 -> bytes 10 95 0C (hexadecimal below).
    // k = 4142: 10 ^ 41 = 51 "Q"; k = (10+4142)*3+5 = C3FB; 95 ^ C3 = 56 "V";
    // k = ((95+C3FB)*3+5) mod 10000 = 4DB5; 0C ^ 4D = 41 "A".
    const quint16 chave = 0x4142;
    EXPECT_EQ(DecifraSenha("QUJD", chave), "QVA");
    EXPECT_EQ(DecifraSenha("QUJ", chave), "QV");    // three characters give two bytes
    EXPECT_EQ(DecifraSenha("QUJDx", chave), "QVA"); // 4k + 1: the last character is ignored
    EXPECT_EQ(DecifraSenha("QU", chave), "Q");
    EXPECT_EQ(DecifraSenha("Q", chave), "");
    EXPECT_EQ(DecifraSenha("", chave), "");
    // Characters outside the alphabet count as "A" (0).
    EXPECT_EQ(DecifraSenha("Q*JD", chave), DecifraSenha("QAJD", chave));
    EXPECT_EQ(DecifraSenha("QU=\xe9", chave), DecifraSenha("QUAA", chave));
    EXPECT_NE(DecifraSenha("QUJD", 0x4242), "QVA");
    // The cipher writes exactly the stored text the vector was computed from.
    EXPECT_EQ(CifraSenha("QVA", chave), "QUJD");
    EXPECT_EQ(CifraSenha("QV", chave), "QUJ");
}

TEST(DecifraSenha, IdaEVoltaComAsConstantesDoSistema) {
    // The mail passwords' key is ChaveSenhaEmail plus the offset, wrapping at 16 bits.
    {
        VariavelAmbienteTeste deslocamento("QIR_MAIL_KEY_OFFSET", "7");
        EXPECT_EQ(ChaveSenhasEmailArmazenadas(90), 97);
        EXPECT_EQ(ChaveSenhasEmailArmazenadas(65530), 1);
        EXPECT_EQ(DecifraSenhaEmail(CifraSenhaEmail(QString::fromUtf8("Ação 1"), 90), 90),
                  QString::fromUtf8("Ação 1"));
        EXPECT_NE(DecifraSenhaEmail(CifraSenhaEmail("senha", 90), 91), "senha");
    }
    QByteArray todos;
    for (int b = 0; b < 256; ++b)
        todos.append(static_cast<char>(b));
    for (const QByteArray& senha : {QByteArray("s"), QByteArray("se"), QByteArray("sen"),
                                    QByteArray("senhas"), QByteArray("Senh@ 2024!"), todos}) {
        for (quint16 chave : {quint16(0), quint16(97), quint16(0xFFFF)}) {
            const QByteArray armazenado = CifraSenha(senha, chave);
            EXPECT_EQ(DecifraSenha(armazenado, chave), senha) << armazenado.toStdString() << " " << chave;
            // A final group of one character adds nothing.
            if (armazenado.size() % 4 == 0) {
                EXPECT_EQ(DecifraSenha(armazenado + "Z", chave), senha);
            }
        }
    }
}

TEST(ChavePermissao, Md5ComOSal) {
    VariavelAmbienteTeste sal("QIR_PERMISSION_SALT", "1234567890123456789012345");
    // printf '%s' '12frmA1234567890123456789012345' | md5sum
    EXPECT_EQ(ChavePermissao("12frmA"), "776B7A9DC4BA6D89CB01D13698BB85C3");
    EXPECT_EQ(ChavePermissao(QStringLiteral("12") + "frmA"), ChavePermissao(QStringLiteral("1") + "2frmA"));
    // printf '%s' '1234567890123456789012345' | md5sum
    EXPECT_EQ(ChavePermissao(""), "9A789625F38A686027EB5F7DA3498C60");
    // Only ASCII bytes are digested: anything else is written as "?".
    EXPECT_EQ(ChavePermissao(QString::fromUtf8("12ação")), ChavePermissao("12a??o"));
    EXPECT_NE(ChavePermissao("12frmA"), ChavePermissao("12frmB"));
}

TEST(RetornaVersaoArquivo, ProprioProgramaEArquivosSemVersao) {
    const NumerosVersao compilada = VersaoCompilada();
    const QString tres = QStringLiteral("%1.%2.%3").arg(compilada[0]).arg(compilada[1]).arg(compilada[2]);
    const QString quatro = tres + u'.' + QString::number(compilada[3]);
    const QString programa = QCoreApplication::applicationFilePath();
    EXPECT_EQ(RetornaVersaoArquivo(programa, "BUILD"), quatro);
    EXPECT_EQ(RetornaVersaoArquivo(programa, "build"), quatro);
    EXPECT_EQ(RetornaVersaoArquivo(programa, ""), tres);
    EXPECT_EQ(RetornaVersaoArquivo(programa, "BUILDS"), tres);

    PastaProgramaTeste pasta;
    pasta.EscreveArquivo("leia-me.txt", "sem versao");
    for (const QString& caminho :
         {pasta.Caminho("leia-me.txt"), pasta.Caminho("nao-existe.exe"), pasta.Pasta()}) {
        EXPECT_EQ(RetornaVersaoArquivo(caminho, "Build"), "0.0.0.0") << caminho.toStdString();
        EXPECT_EQ(RetornaVersaoArquivo(caminho, ""), "0.0.0") << caminho.toStdString();
    }
}

} // namespace
