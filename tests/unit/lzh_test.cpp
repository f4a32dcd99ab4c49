/*
 * Checks the LZH decoder from three sides: real archives against fixed SHA-256 digests, one small
 * archive spoiled in a different way per case, and archives with level 1 and level 2 headers built
 * byte by byte. The calls run in one order: List fills the Member records from the archive's
 * bytes, then Extract takes the same bytes and one of those records. A case that changes a header
 * field on purpose must renew the checksum with Resum, or the checksum is refused before the
 * changed field matters. StoredMember computes the checksums of the archives it builds itself.
 */
#include "archives/lzh.h"

#include <gtest/gtest.h>

#include <map>

#include "archives/checksum.h"
#include "support/archive_data.h"
#include "support/sha256.h"

namespace quendral::archives {
namespace {

using test::ReadArchiveFile;
using test::Sha256Hex;

// The value StoredMember writes into a header as the CRC-16 of the member's data, taken over the
// text before any packing.
std::uint16_t Crc16OfText(const std::string& text) {
  // The decoder's functions work on unsigned bytes, while a std::string holds char, so the same
  // storage is passed under the other type together with its length; a NUL in the text counts like
  // any other byte.
  return Crc16Arc({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// One row of the table below. Rows of one archive must stand in the order of its members, since
// the test pairs them with List's result by position.
struct Expected {
  // File name in the "lzh" test data folder, and the key by which the rows are grouped.
  const char* archive;
  // The name List must give for the member, compared exactly, letter case included.
  const char* member;
  const char* sha256;  // as the reference extracts it; nullptr: damaged in the archive
};

// Every member of the real LZH archives in the archive's order, extracted
// once with the reference tool.
const Expected kMembers[] = {
    {"BKKCPM.LZH", "BKKCPM.LST",
     "966a71fa008958fc4cfa92b6533f7a698edaa00af74038e7ed5cc59c7bdac193"},
    {"CRLZHBET.LZH", "-README.1ST",
     "9c6981607d41fef1f241791d3ab1e1936ef19964e1ea085cf9f0a0bee2fc311b"},
    {"CRLZHBET.LZH", "CRLZH.COM",
     "5a841f3cb1fa94de0836497ba42c8520ca9d308193a4643d7662aa086d9ce318"},
    {"CRLZHBET.LZH", "CRLZHBET.DOC",
     "a458f196306c8841a243e300c8a39f95d882331238e1e2cb2294a503ddae5bb9"},
    {"CRLZHBET.LZH", "CRLZHBET.FOR",
     "4b596a4e5fba14350cf43911f00b619598934a2cacebc2ccffa28cea639a92fe"},
    {"CRLZHBET.LZH", "TLZH.COM",
     "34d3c1bc00bc136e0d833bcd716c07a38be833001f08602cf468603ac05675bd"},
    {"CRLZHBET.LZH", "TLZH10.COM",
     "51667287c77f36baf23fbc78ed7c133d9d3c6dd4827f2d04bbbb2904e4cee984"},
    {"CRLZHBET.LZH", "UNCRLZH.COM",
     "5635e04527cc33495c80afaaa5184eee54b7f618a2c7cefb8f85c7f62e61ac5e"},
    {"DSKDRV16.LZH", "COOKBOOK.MAC",
     "1909a613dcfd8def383d9ba6106aaf1c5d001a75711db36eceeef79439876d6f"},
    {"DSKDRV16.LZH", "DKDRVHDR.DRV",
     "2088b2e31929f7cc1bdaf1e1478713dcd6ac45269a07ca779820809a97d133ad"},
    {"DSKDRV16.LZH", "DSKDRIVE.DOC",
     "d75b13e4c55dc10483658f4c9c0921b94a9a938a4651ef3cff0e688921dd95d0"},
    {"DSKDRV16.LZH", "DSKDRV16.OBJ",
     "3d2f77facb5cc0cd6e9dc82b369565c199ec4225f6b77a44cb20275fa10e9cad"},
    {"DSKDRV16.LZH", "DSKFRMTS.DAT",
     "4b5e20d4f60f02017dd840648fd4e8a1eaa222bd6fe159d377853c24d510b497"},
    {"DSKDRV16.LZH", "GETDSKDV.JOB",
     "3e3aac82d6b5d3b49c8785604c350557d37f81c583b31200f0a00a4ce209735b"},
    {"DSKDRV16.LZH", "IO-179X.DRV",
     "6101e397ed31271f2d162420f0837df2527daa793c3dbca1c34d016144e5be3a"},
    {"DSKDRV16.LZH", "IO-GP.DRV",
     "3590cdf5c82c3ed1089c49d475d5542bd37a175cfdf488855b4ba0ef9cc3715b"},
    {"DSKDRV16.LZH", "IO-KP.DRV",
     "f4d8ae54c0b42efc8e52eb3f4e66b821fdf90660bf488dbf0744a302bd766ef2"},
    {"DSKDRV16.LZH", "READ.ME", "9311e0fb8835875f37cae6ba118ce000c2af4179fc66dbef0651da58b883971e"},
    {"DSKDRV16.LZH", "RSXCUST.DRV",
     "e8b843bbd9733f6872c2d639b6bdf6d8587e3ed086e95ba6d833ac4740ed86ed"},
    {"DSKDRV16.LZH", "RSXINIT.DRV",
     "94eb782d4d2e9e7f2a34af168b2c9f759ca9a56e8541561d98d65ccf1a4db051"},
    {"DSKDRV16.LZH", "RSXMAIN.DRV",
     "bbe89df2da41fc146b010e9c2af2f3ab71269a8c4b359fb2e68bafe3d59110c2"},
    {"EBBSNET.LZH", "ARV.EXE", "0228a3b2f09360a10a1d387a3025f3726fb2d4c3922d4df9ef81f52cbf43b940"},
    {"EBBSNET.LZH", "ARVCON.COM",
     "0dbc1dfe90a02f7a59f86452036e445b6202e668510551bd5d579373a2eb1953"},
    {"EBBSNET.LZH", "EBBSNET.BAT",
     "fbb4a00f69e1647b7407a00ce9f8e826778fb5b3ccd8045c9744708c3aaeb65a"},
    {"EBBSNET.LZH", "EBBSNET.DOC",
     "b78ca93406ffaf77e87a63ece19f93a23614c102bc0a4824bb9becbd9d8d1efd"},
    {"EBBSNET.LZH", "MESSAGES.ARV",
     "12f0bf7fb63a28a1bd8f71719997f46df5b9938f9007b8f8e03e134bcfafeef5"},
    {"EBBSNET.LZH", "MESSAGES.TXT",
     "a8c9457a8d6c45ad15f5e39be5067a69017ab41739e20c1383072c189f5122d0"},
    {"EBBSNET.LZH", "RUNME1ST.EXE",
     "3b3378908a6a1e33fbd4e97afeb2c33c5677a1b9e31cbf309ff8cee92ff900e1"},
    {"FBAD60A.LZH", "BIOS2RSX.RSX",
     "decd3caf6dcfa6d08c8473f8a740c35438a0a1661e3a2e9457e23d1b930cd9b7"},
    {"FBAD60A.LZH", "FBAD60.DOC",
     "5386bef0147dc85b229b107e1167f6e2e2383ec6c063482f6a289de219221f17"},
    {"FBAD60A.LZH", "FBAD60A.ASM",
     "e702fed6dba02cba2b1b03477d7aca8169ced469a7bc5a7c4e96eee186af7ccb"},
    {"FBAD60A.LZH", "FBAD60A.COM",
     "d06ea1fc8d0619562aa309f9ce6bbbb49e38b88398bcda61d50ec984d691b2b3"},
    {"OUTLINER.LZH", "FUNCTION.OTL",
     "d30938c0457f5f1faf9b558475aecc16462085ebc0398018bea068905381728d"},
    {"OUTLINER.LZH", "OUTLINER.COM",
     "24e9731dd4c6c04b52f290b8da99dd0475012c48ffd5276e05db2d72b3c57998"},
    {"OUTLINER.LZH", "OUTLINER.MSG",
     "cdc128d687a33b7024326834c0e278587939eadadec4e5c9841e6224ad85a497"},
    {"PWLKWS24.LZH", "-READ.ME",
     "16cae8bcb7942ff68e85a4e5f326cececa4c7c3bf1a0c26075bf20bba172db4c"},
    {"PWLKWS24.LZH", "FUNCTS.TXT",
     "838c321d55b3ebbc9599abbd2532c8d9e22efd05fe2122c121ffc1b782be03c2"},
    {"PWLKWS24.LZH", "PRINT.DOC",
     "7a8b32b5bd2e71b73bee247c806c6911198a4cef790d0119019f8bf57da8834f"},
    {"PWLKWS24.LZH", "PW.HLP", "c63f8eb95b792e24cf7eb9935b64d114120ab6980c9f1402c2c9dcf1d82ae413"},
    {"PWLKWS24.LZH", "PWCFIG.COM",
     "486f5169ef5a8cede28b67e64d3ba4305ecaa7e2ba40165de3656239ccba9036"},
    {"PWLKWS24.LZH", "PWCFIG.DOC",
     "3d4b444305f8395fbf1042597a72cd19b95842be6f75b42d34cd6dec31e4ddbc"},
    {"PWLKWS24.LZH", "PWDIR120.ASM",
     "3b940fb30d4052037100702678e6aaf7f8f8119c3004bb5da6ead7748d4c2eff"},
    {"PWLKWS24.LZH", "PWLKWS24.DOC",
     "f4998a2b111b060c68472c0c48448bdc2b4c0236bb6a0401b44943075941b89b"},
    {"QT41D128.LZH", "-README", "7d0eea35baf9e436b830028b97a7a87c9914c3333e0dc5370ef20d1debb11aa7"},
    {"QT41D128.LZH", "QT-128.PAT",
     "55e441478caa90a912f6965c1d7f5404a71e25c6b6523f10cfd54398455c7875"},
    {"QT41D128.LZH", "QT-PATCH.Z",
     "598a3806a9d3a473091d0e41d3e859e31a33909c754cd62e2b67c2138e5b07fe"},
    {"QT41D128.LZH", "QTERM.DOC",
     "468c3edea53f7d2baeca0885ab07c73b6bb7b6744da094aa21fc73090c4a838c"},
    {"QT41D128.LZH", "QTERM.FOR",
     "79263a00ed1d95e6bb9e4f15725147965ed4b28bb2d6074803bb66d1e2b5f1d6"},
    {"QT41D128.LZH", "QTERM128.COM",
     "428e2567e28bc3654c9a651d06d656be5ce0f0bb148f499eeb88356442b1e3dd"},
    {"QT41D128.LZH", "SCRIPTS.QTM",
     "f431af59a527ae995fe535ea9848e41909b0f0af60319a5999c3f0ba746fc5c4"},
    {"QT41D128.LZH", "VT100.TC",
     "eb4e7c2b054dadc170ca58a75070ba526c5e0c19c5b9babfd786c8791cd285e4"},
    {"RZMP-SRC.LZH", "RZMP.C", "9d62d00490c4457516cf86234831b350ee705bbe5d285ab110cc0649ee9d9602"},
    {"RZMP-SRC.LZH", "RZMP2.C", "065f50c9bb38c8cbbd5d9c6acaef4d7a184396a462aa2740cfe1b58b669c46e1"},
    {"RZMP-SRC.LZH", "RZMP3.C", "552879594905595feef5492a09b988483831303028bab6ba8e255f028c7d85a1"},
    {"RZMP-SRC.LZH", "MAKEOVLR.COM",
     "3cc2194f45843547ebbd8d7bf357e3265774f41560be36e03259c3430356d43a"},
    {"RZMP-SRC.LZH", "RZCOMPIL.COM",
     "ff8a6217a94ac66389df3b6585fd0e4e873ce6202c13512e37ab4e68a906c9cf"},
    {"RZMP-SRC.LZH", "RZMP.LNK",
     "7f0b5c3adf3ebcd3b69b50f4c2dc272f75076dcce2c16a804439e857068cfed5"},
    {"RZMP-SRC.LZH", "MAKEOVLR.CMD",
     "a3fcfaf309afb1858427be2eb4236bf7899dd6d03eb999d406db980f1b47a28b"},
    {"RZMP-SRC.LZH", "RZCOMPIL.CMD",
     "20cf6f8a547be71129d9033ac3db268cf285cf6d47f676e9a8e68b2ca57c1be2"},
    {"RZMP-SRC.LZH", "README.ZMR",
     "4f5e2592fa9d417406384690ffd54d7a3e1a10286667ec48bc798a605fd1d806"},
    {"RZMP-SRC.LZH", "RZMP4.C", "a538421c4b226ae6581f7493ee9371f3ebdb44bd027532933b7351d8c9ec94d1"},
    {"RZMP-SRC.LZH", "RZMP5.C", "774112bd53bca686c8385d33ccdb2f21530f6378e89fafe327bd16648e4e2cdf"},
    {"RZMP-SRC.LZH", "RZMPOVL.MAC",
     "1c495640ea277a147aa14e3ea9dfe60ce10ba7bd8cb447d2bc350d5385498a49"},
    {"SFXHEADR.LZH", "SFX.ML", "497e43b7b0eee99abad35d366f02fb5cb5ca2482f31d8dca6a4b05b16f58bb9e"},
    {"SFXSRC.LZH", "BITIO.A", "27aa37a6918596ebb3a41508ea2c8279cc6f99ac9a2f3aac6c5a4869a94d6198"},
    {"SFXSRC.LZH", "CRC.A", "30104a740b069f8d5bcc92c9da3563fd58968c8735e7af876b1b50d406468538"},
    {"SFXSRC.LZH", "DATA.A", "809d239d60f9f75c6215db2a34d039bf3452bf4c8bfb620fc8f2ab4cf884d104"},
    {"SFXSRC.LZH", "DECODE.A", "cde15f7d439714f94e8405edc37a40042bbc0772d1f0ac9e38a094410d22f96c"},
    {"SFXSRC.LZH", "GENTAB.A", "301e41d49cd86a274f2b867515155c6a815a766d24504d0b77abb4aca1d0cdf2"},
    {"SFXSRC.LZH", "GRAPH.A", "13ee6ff8f4370d815a0df844c45f6e9d49c02db7f83799a0cd38be8ae05242b6"},
    {"SFXSRC.LZH", "LD65.EXE", "7a735cdf5cc4f18a2ed03a46b331b8da5226af8536fe8c581a55132c59a791aa"},
    {"SFXSRC.LZH", "MKSFX.BAT", "e5e64ebfdd650fffaf26f4824292a7eb244f983b5d98e43e5f08f715dd89b85e"},
    {"SFXSRC.LZH", "PORTABLE.A",
     "a872aa9d9254b96046bf2a4aea752e0d33e262136ce898226afe02e26e46cb51"},
    {"SFXSRC.LZH", "RECONST.A", "9c9d21868fb124157a5e69ad711c4fa501b1c1e7b85bb836cbfd37ab8b2fbea2"},
    {"SFXSRC.LZH", "RELOCATE.C",
     "87fd9008ef6049e83368e9bbfe87be99ea22670c320ea4673692cb59c3b0e04a"},
    {"SFXSRC.LZH", "RELOCATE.EXE",
     "b53a8025f346c610e6a161c095c5d6a27a85555f11985e9e5eecbb338786c5fa"},
    {"SFXSRC.LZH", "SDIR.$$$", "f2eaafc034d6e427fa10bc8422a701c2d8b83532f949f17f6a220c89eddc75e4"},
    {"SFXSRC.LZH", "SFX.I", "739e4433efe863d031e98ea80ff5a24d660d647db8b2ab8ebc1ff74e9cc976d6"},
    {"SFXSRC.LZH", "SFX.LIB", "53f4394e8219252eedf354747e279c7c20d44d11f5679764d07f39b0fc24656f"},
    {"SFXSRC.LZH", "SFX.ML", "41afb0f5a61e1f535428e879e648d488c38f5c47e06cd90619e2771cdae548ce"},
    {"SFXSRC.LZH", "SFX2LZH.C", "de871340e65394622953fce62ffe74b96e36afb5d3dfad96bab55e68221453b8"},
    {"SFXSRC.LZH", "SFX2LZH.EXE",
     "dc7259d36c9c6ac865bda917f32ab088bb1702495096e34345559f74b171e79e"},
    {"SFXSRC.LZH", "START.A", "6aa11c1034c40b2f33de2e32b69d8f717572c37e92ecb2d215e55c4b381a2a49"},
    {"SFXSRC.LZH", "STARTHUF.A",
     "6b77a5347e2446bded56a25fb11c3d17a725f340b1f52c3b64a790f632216165"},
    {"SFXSRC.LZH", "SYS.BAS", "ac39147cca3cd8a9447d80960eef2103a377fd5e86457687cf82b07241c6405f"},
    {"SFXSRC.LZH", "UPDATE.A", nullptr},
    {"SMC21LIB.LZH", "ABS.C", "63d632cc69ab65227a0df319460894bb0ad8cada61535110474a6f5901c50c29"},
    {"SMC21LIB.LZH", "ATOI.C", "bf67d6cb5d0919930000a717395b906273517f0bcaa10405f28fbe12fe1882c3"},
    {"SMC21LIB.LZH", "ATOIB.C", "b46b086dbe7dbbb56002187f7c7a74c71f1217106679ac10a9bb7cb6ee6c5e10"},
    {"SMC21LIB.LZH", "AUXBUF.C",
     "9b7aee3411e543166d83074ea08a4d667bcc7fe10d0be5be112cc07b27441672"},
    {"SMC21LIB.LZH", "AVAIL.C", "c78063e89ce986423ed8e5a081a86ac7c0503f07be6c177910a2b4c6520cbc7c"},
    {"SMC21LIB.LZH", "CALL.MAC",
     "ad86a6f65d87759afd2c6b78860f6c5b337abe9f6214ca7ef1464b8b79034c48"},
    {"SMC21LIB.LZH", "CALLOC.C",
     "bcc9f1bce2a8523326780e8d7beaa2f84abceb2ffcf9cb8d212faac3fc01dd2b"},
    {"SMC21LIB.LZH", "CLEARERR.C",
     "afbea1df5b5ad0083b35d15b8c0eeec9699dccb29adf875d54e4df3ed3ad9099"},
    {"SMC21LIB.LZH", "CLIB.DEF",
     "38afd486ba78527035a7c52b09f6a07ea7dfa933826b2905e826ab9033d9abb3"},
    {"SMC21LIB.LZH", "CSEEK.C", "0b1b1b1872f1bd91db0a6b6fd6b950b7ea6ad22f28b248be11c0d4651634d4d9"},
    {"SMC21LIB.LZH", "CTELL.C", "68163b08d45258048e3e9c3d04e8b32ca286fada40db671f7e7edcd117d02eaa"},
    {"SMC21LIB.LZH", "DTOI.C", "2678c390538a53200cdd4cb32625cda5fe9136de8b1af2c9252392bedd7d9cc1"},
    {"SMC21LIB.LZH", "EXIT.C", "bf4326d3d1973e113dbc8c73f1583ead6f3536c88b7412341c1ca24fbbb0212e"},
    {"SMC21LIB.LZH", "FEOF.C", "2bbd0c3affde630e29983f5b3e01624a502952aa2b5005f71c6b7662a6d830f3"},
    {"SMC21LIB.LZH", "FERROR.C",
     "b62750b63053316c7bb5ead1b1ddb3866681422c0a88c19e1c86e5ba70230075"},
    {"SMC21LIB.LZH", "FGETC.C", "9927877ed4e847e33a74403eb506564738ff74f8436eb8e2a55f10a39c3e174d"},
    {"SMC21LIB.LZH", "FGETS.C", "6aa453de930c613c66ddab716686196a01ca0e8b848aefbdb3eaabe691922c74"},
    {"SMC21LIB.LZH", "FOPEN.C", "22885667ffac95b7c2df9c0a1acbe3bfdf54360dbad707df62207bbee51a11c2"},
    {"SMC21LIB.LZH", "FPRINTF.C",
     "6f173f2590214190df246cf1a55ac390037712ac54568bb895db38c0a77a2910"},
    {"SMC21LIB.LZH", "FPUTC.C", "3e91aab62e6c36206e935f9fd57c6fc54538455f4fc64887d7bfab494b9bf767"},
    {"SMC21LIB.LZH", "FPUTS.C", "3c3f5714782454fd0e69d0f12cfe3952f7a99a4c97e4981280de856368007fb0"},
    {"SMC21LIB.LZH", "FREAD.C", "afbf866deaec93f59898214a4fdc484e298e72ea6a2a45667e9bd93629ace973"},
    {"SMC21LIB.LZH", "FREE.C", "bd6ff07dc6e6d96f3aedec529822521e47d8c4233c35a3abf0331802e3acc08a"},
    {"SMC21LIB.LZH", "FREOPEN.C",
     "03996baf24c371ffa290c8b1097cdb2d58d18e4f030ecb1a6e9a3c01543ab3a4"},
    {"SMC21LIB.LZH", "FSCANF.C",
     "e3e752bbba0d5a7f3623b44e839a0749d88c2f17ba2ea95e86b22ec40c8ebf97"},
    {"SMC21LIB.LZH", "FWRITE.C",
     "b3e775e72da96efcbf79c88e2759a183d4e2cff54775038d10c2a3fc33f4067d"},
    {"SMC21LIB.LZH", "GETARG.C",
     "268b2e6fea72c7b8c0bf45ac5026ce7abb33b28a8362aba419ac6fe848f77186"},
    {"SMC21LIB.LZH", "GETCHAR.C",
     "8f05f4de4d782f2982852dd2b13e5090837cd54ed416ea92f45562ff2fce80e5"},
    {"SMC21LIB.LZH", "ISALNUM.C",
     "11c0cca76762fe4c42eaa0b06be250f515bf1304e68fe785085b86adcb50087d"},
    {"SMC21LIB.LZH", "ISALPHA.C",
     "3ccb6bbf722aa7416402dc66e51ce7541336347d280c64bc87a315bb0ef8c40a"},
    {"SMC21LIB.LZH", "ISASCII.C",
     "78e77546475f6bae3cfea66d02d3baad83818f3b75231159fe95ada2d3f97245"},
    {"SMC21LIB.LZH", "ISATTY.C",
     "14169a2a40d279c85e05d743b6a2a765bf276b1498719def0f135bce7a6a9313"},
    {"SMC21LIB.LZH", "ISCNTRL.C",
     "7672403aa598698df051effeb523d630ad855f9f585c012e29c252252eb903ad"},
    {"SMC21LIB.LZH", "ISCONS.C",
     "2d24b5cd80563caae17d6ce89ec6832d573ba1248f900ac468df1a60b549e4b1"},
    {"SMC21LIB.LZH", "ISDIGIT.C",
     "08128b741ae7ce6dc9035402ecd562ef42c0e06f6514b74f95781525159bf822"},
    {"SMC21LIB.LZH", "ISGRAPH.C",
     "7617bcb5149212252ec1010de89e11af63ebc5a08628ff16fcb085935637869f"},
    {"SMC21LIB.LZH", "ISLOWER.C",
     "e328952f6077c434e0446da3c3c0b36648b4d03d49abeda95df167bbcf611aa0"},
    {"SMC21LIB.LZH", "ISPRINT.C",
     "b82f4277e5ffde1d4f1d0b126387e62fa9aca550ab6a084398bca6929d405db2"},
    {"SMC21LIB.LZH", "ISPUNCT.C",
     "5c4afd0359000f73a1844a058f41cbcb60123374bf2626da86700c6ae3139fc8"},
    {"SMC21LIB.LZH", "ISSPACE.C",
     "01d90a84441c15a5c0ce7de8c8fc80c12b791263f1e9245b3508b95ead810d99"},
    {"SMC21LIB.LZH", "ISUPPER.C",
     "05ec29be59eda59c210cf11cf80678ab8347925eac331858521f24c9e35bf8a8"},
    {"SMC21LIB.LZH", "ISXDIGIT.C",
     "b143a4d95f20ef57bdf0affca83b9c5ace496bd23c7d3a020c0b9f4059c6eb63"},
    {"SMC21LIB.LZH", "ITOA.C", "a23135937bcb93816dd4118a4453328ae8fd5bd9a7bd4dc7bbbf072da0852d92"},
    {"SMC21LIB.LZH", "ITOAB.C", "b43b65ff6c115c27bcd282a820aee8c48a851ad3a8c3746ee224ddef75895674"},
    {"SMC21LIB.LZH", "ITOD.C", "f77acd0966057efe39f563c5745d4c50fd6596017a849ca1013989983770d814"},
    {"SMC21LIB.LZH", "ITOO.C", "16c27b1ee4a79b6ba06be50848bd8dc139985ad7f05dc8b2d7ee85feacbf7fae"},
    {"SMC21LIB.LZH", "ITOU.C", "83ac9144a58da82bced52e26baf201ed9342bda063c9dff56a0db90610a66b9a"},
    {"SMC21LIB.LZH", "ITOX.C", "a583c2a94686350ea2102f88e353feb2867fcb27db03598169d07f834ae50796"},
    {"SMC21LIB.LZH", "LEFT.C", "fc0f09620814f9bbcfa40268b054b50cfefa14a2ec5a465d3d539345b970c510"},
    {"SMC21LIB.LZH", "LEXCMP.C",
     "378fa7e0f6182b5c1ee6e14fe32009ad8afbf9dfda6db69821e7297cfc471a47"},
    {"SMC21LIB.LZH", "LEXORDER.C",
     "6ea18407e2e438ecee024b180a7266701f3267a61b791a31eb9535e0afd4cb1c"},
    {"SMC21LIB.LZH", "MALLOC.C",
     "79744410d1ef7cb6715cfbaf5724317c854333f6b41a2d09a0d9ac80a68cc2da"},
    {"SMC21LIB.LZH", "OTOI.C", "aa691b2855322e83bb30e37b5f6b3bbca80a6cf7fb4dd6dee668854009835ae5"},
    {"SMC21LIB.LZH", "PAD.C", "19ca61f769aebdb8384bf2b978a13f8ce8376e843136577939bcf3efb81964da"},
    {"SMC21LIB.LZH", "POLL.C", "b38b44a8f51079c601198f7a5ae377c55eedb629af2cdcc112d9b637bb15571a"},
    {"SMC21LIB.LZH", "PUTCHAR.C",
     "6dd923655ce89a7b9cb1dc6e306939eb9905c8da6176a7c355fa4d4946fb8247"},
    {"SMC21LIB.LZH", "PUTS.C", "cc663fc5022f165fbb74e3bd5bbe9b9167d2da0e32cbd24061c45328c59af6a2"},
    {"SMC21LIB.LZH", "RENAME.C",
     "7d71d459bb682a3532873d6ab0f5ccd69cc247d1df31bcbf87a19db700029635"},
    {"SMC21LIB.LZH", "REVERSE.C",
     "309316332a7e1663ee988ded599ec9372c5ea9b9b0ec98d9d280c6d396b4fa3b"},
    {"SMC21LIB.LZH", "REWIND.C",
     "e266315562b9cd7d8156fd4300b579b185e0bb365dd4ac15df27c4380ddce1d7"},
    {"SMC21LIB.LZH", "SIGN.C", "6677ddf077d0fec25e55e7e0746889616e5dadd86e5dec1205b519c81bd75243"},
    {"SMC21LIB.LZH", "STDIO.H", "f515a868c5cf3bfeb6824d3cf5565b87e5a9ca41567d901416638538b231bece"},
    {"SMC21LIB.LZH", "STRCAT.C",
     "e6d11ba4e15f4f28eaa8e4351070af9cfb13562bf9e348f04c2441c0243e268f"},
    {"SMC21LIB.LZH", "STRCHR.C",
     "1653da93a0cdd67f52c1acb72f6d7668515e64f72c481518703ce8c1469b2aeb"},
    {"STARDATE.LZH", "SD-MAN.DOC",
     "aed9d786ea8c1e1dfde93c9fb28b40e4d04c9f56b0a805800729724efe5a8970"},
    {"STARDATE.LZH", "SD-PATCH.ASM",
     "1293717426d207dc77cc84725913fa256eb22266d61f5ec3384358878721124b"},
    {"STARDATE.LZH", "SD.CAT", "d39275dc86ffa395b862f29e2694bd67e2d7f6460dac55bc3b90c594f54ffc63"},
    {"STARDATE.LZH", "SD.PAR", "83214c192215c912bed5159ac7b6096291d6d4f429a0b98788706b6e1c236d4c"},
    {"STARDATE.LZH", "SD-READ.ME",
     "ae2a2797430309b427f3d5f7f475979372a2902fe397c6a23419735ec4ebb3e2"},
    {"STARDATE.LZH", "STAR-QX.DOC",
     "e27fefc0cb949ed546f8ed98169a92b7641c43bc5753bb7983421a799de3ba34"},
    {"STARDATE.LZH", "STARDATE.COM",
     "e37a6855e142573398624b25636b39e4d2961b9abd6ff90c90b3ad90687dab6d"},
    {"ZCNFG21.LZH", "CFGLIB.LZH",
     "276cccf9409610398d4620ffbdd0d34bf07ede95398395aef1de39b49aa4d473"},
    {"ZCNFG21.LZH", "CFGSUBS.Z80",
     "21aeb109c3c3044dec291b30ac59c552941b7516209f09f292ba99483ec55aed"},
    {"ZCNFG21.LZH", "ZCNFG.COM",
     "dd500ab577cf26e2559f39ebae19148377e8c726c7213a236bd05bffbf300b63"},
    {"ZCNFG21.LZH", "ZCNFG.HST",
     "69d5a36dde29338fcf275e46b9eccdb3163e1e9c3c0a3e76c30be68a469c0a65"},
    {"ZCNFG21.LZH", "ZCNFG.Z80",
     "16bf9ec0f4f754b0b9bfd433240d4910d31bd3c4ab1fc7e34aee355f242e52d8"},
    {"ZCNFG21.LZH", "ZCNFG21.CFG",
     "ba1545419688f2f446ee76aae03d6ab11147b2ed55f7f90650ea7e70101a564c"},
    {"ZCNFG21.LZH", "ZCNFG21.FOR",
     "7fdf95c9c6d53e9370dc1e50b8221e8f6f537bdacdf9b23184a1d39da0866874"},
    {"ZCNFG21.LZH", "ZCNFGCFG.LZH",
     "e441c3eeb4a0879e974b46b0130ade0e5c53abcb622ebc141596eaad78116619"},
    {"ZCNFG21.LZH", "ZCNFGHLP.LZH",
     "19830af63184673bcf3dd707aae0701b319fa167ef427d376b5255622e0ce2bf"},
    {"ZMP-SR2.LZH", "HTC-OVL.LZH",
     "ffd14b99659dac08dafdf7622e31b31835517513a85d7d5c783801b6fbe6f19b"},
    {"ZMP-SR2.LZH", "CC.COM", "c1f962537b8e00fc5cb414ec11985bc8f3998ee51b0d8be6b44f536e4fff215b"},
    {"ZMP-SR2.LZH", "MAKEOVL.COM",
     "a838e60a0c10795c96011b8853c71d19f02fa79062c683ca4f23655e6dd3101e"},
    {"ZMP-SR2.LZH", "OVRCOMP.COM",
     "1da17465266a693c4a5b1ad6bd6897d00e7bb9534e351127ac78f9a562605df0"},
    {"ZMP-SR2.LZH", "ZCCOMPIL.COM",
     "5dc81ec8cdf384c048b408d98bb610cb202dcf32aaa4aacc40068add483748db"},
    {"ZMP-SR2.LZH", "ZICOMPIL.COM",
     "d57b1332af10a68e4196dafa6e694482cf480a5ca58d878b7885a7fa2694995b"},
    {"ZMP-SR2.LZH", "ZMCOMPIL.COM",
     "f736766061294a67483db3c655b0a63cd3c72713d7bee00d586360e211ba706d"},
    {"ZMP-SR2.LZH", "ZMCONFIG.LNK",
     "9d736d49c3a0aeeb548bcaff1fc5de3e9c08b2610cdc17843901985a95f1cf53"},
    {"ZMP-SR2.LZH", "ZMINIT.LNK",
     "081bb0cb8a9dfdf682bfaf5621b3bce5d3615bdee0a6578fbfb21b0022c2af74"},
    {"ZMP-SR2.LZH", "ZMTERM.LNK",
     "bf1c9bf0e10a16cc8be9947e7e7b2d77e5f6fa5898cc84389279e048d4edd9d9"},
    {"ZMP-SR2.LZH", "ZMXFER.LNK",
     "8826aa9f87e5331fd47761e0bb246e03e150a88dcf4ff8158e1f975219c3fea9"},
    {"ZMP-SR2.LZH", "ZTCOMPIL.COM",
     "855d3653562796544304ed83c24949fd9b683afda77c439238d8e23c6be23b76"},
    {"ZMP-SR2.LZH", "ZXCOMPIL.COM",
     "a677c0844b6508d03adecd3694db2a88d96e3b2c3ff45e79c9549d111787b4e4"},
    {"ZMP-SR2.LZH", "CC.CMD", "6b5fa67d3c92df6ed5f9bb5f53cbcc83a4c86c9af953e00e60c3bc0997085948"},
    {"ZMP-SR2.LZH", "MAKEOVL.CMD",
     "29c116d3be262919271c98cbe71a9c41e1c642a619cd982e12e94c5b5c492c5f"},
    {"ZMP-SR2.LZH", "OVRCOMP.CMD",
     "f717ef37c18b55de3eb8660f8094cac642757a9946a058adfd2e1697ab5e29e0"},
    {"ZMP-SR2.LZH", "ZCCOMPIL.CMD",
     "a24bc6c2ba347fda2a4dea25775cd731347a1600fae50dd21d52e7227084014b"},
    {"ZMP-SR2.LZH", "ZICOMPIL.CMD",
     "c9e707b0aecc8f928d95a0dbfd7c3ea4e18f072fe44d7db4004b7156c7563781"},
    {"ZMP-SR2.LZH", "ZTCOMPIL.CMD",
     "afa9869f271879ca928eda4d1221137e6ef70ba6f3698c7cd57e72bfc8a55d1f"},
    {"ZMP-SR2.LZH", "ZMCOMPIL.CMD",
     "1a1a1aeddb4068c3f3ad3fe0b605da965aa116a46c556dd9b1db585893b0e7bb"},
    {"ZMP-SR2.LZH", "ZXCOMPIL.CMD",
     "2cba81184346c04843c4c369a38d67236afbd65693dbbbfa21b86b1f7e2c0f53"},
    {"ZMP-SR2.LZH", "README.ZMP",
     "f8c4c50458a19bdfd191ed9afcde40a253626e757dc2713aa1d42d6f3f8cea67"},
    {"ZMP-SR2.LZH", "USERDEF.AS",
     "2b774a8d7e400fb7cb4dc17d899b1e049ab899bbc2b3eb5fb4ae69ba42be7483"},
    {"ZMP-SR2.LZH", "ZMCONF2.C",
     "986a44e6e19b1378edbfcb449017204368611c28873e953e6613238d62af8cdb"},
    {"ZMP-SR2.LZH", "ZMCONFIG.C",
     "89896454029c2fc587065a15632a1927fdbc99981aeaab88b1de5a299f4a2c6b"},
    {"ZMP-SR2.LZH", "ZMINIT.C", "8108ea916f0d2c9f262d8279ed58f6cddcefa9095245cdbd1d1c086294e70ba8"},
    {"ZMP-SR2.LZH", "ZMODEM.H", "242ea4369a65215ca0670570a0910e1e28582dd928cbb326abb0263d86db5ca6"},
    {"ZMP-SR2.LZH", "ZMP.C", "13bd3eb360af24d491e5231d3131b9bca010e35a441a21e37c558ebd0dc6eb4b"},
    {"ZMP-SR2.LZH", "ZMP.H", "8bb5a81cf412cd8fcac6d268ffed1dec886bed9b5964f92f6676e715e7137f55"},
    {"ZMP-SR2.LZH", "ZMP.HIS", "44215b7003105825758a6b33164881bc19bd1afd42f0474a029470f5d1789944"},
    {"ZMP-SR2.LZH", "ZMP2.C", "2a71a921136c5e16ec23ca334b45a64dcc50711f96d002aa0c9f711909c1e106"},
    {"ZMP-SR2.LZH", "ZMPOVL.MAC",
     "747cbe140b8e4baea6116684be055427493da73ceffa45093528363039d5f520"},
    {"ZMP-SR2.LZH", "ZMTERM.C", "104816ab8eb369c17b7f54b3e51d6593452826f33f5a6afde8f96a0b99158497"},
    {"ZMP-SR2.LZH", "ZMTERM2.C",
     "449e66f7633e9e8f121db14b68e1140b1ba92e57acc1be7ec5ca12a28dc5b1c2"},
    {"ZMP-SR2.LZH", "ZMTERM3.C",
     "070fe849c79ab823c1a84ba43e97a08509e51d4a0e2c15834befd81aa10ffd66"},
    {"ZMP-SR2.LZH", "ZMXFER.C", "61e6302d15cbf1070e67072cc0f6a0439b97747ddb433c330dc124777c892a16"},
    {"ZMP-SR2.LZH", "ZMXFER2.C",
     "f85d3d766dcb48ba56b8cac2c92ac4e7358642d3e57776a58c3d90cbb3d2bb52"},
    {"ZMP-SR2.LZH", "ZMXFER3.C",
     "04c53e7de7c61eed4f6efce5d42a1ea613b04cba654179e5f8b5c0f1bb0ab1e4"},
    {"ZMP-SR2.LZH", "ZMXFER4.C",
     "a659758a6c34198b53b2b5353a937da6f18638268d9d2b111fb048c80fa02b25"},
    {"ZMP-SR2.LZH", "ZMXFER5.C",
     "6d9e5b960bade89fdbb6cb4cd50d67010e63f00d5e1d75a3bbfedd0769b8dd96"},
    {"ZMP-SR2.LZH", "ZZM.C", "f24e5660ad726a211c9788ac6e37baf040fc1f5e5afc3f9a778fdaf35c40a3ea"},
    {"ZMP-SR2.LZH", "ZZM2.C", "afaae8c9d70afcb4f48d8771848bbce8e77fdce1d8537a7e778f2166270bce9a"},
    {"ZMP-SRC.LZH", "HTC-OVL.LZH",
     "ffd14b99659dac08dafdf7622e31b31835517513a85d7d5c783801b6fbe6f19b"},
    {"ZMP-SRC.LZH", "CC.COM", "c1f962537b8e00fc5cb414ec11985bc8f3998ee51b0d8be6b44f536e4fff215b"},
    {"ZMP-SRC.LZH", "MAKEOVL.COM",
     "a838e60a0c10795c96011b8853c71d19f02fa79062c683ca4f23655e6dd3101e"},
    {"ZMP-SRC.LZH", "OVRCOMP.COM",
     "1da17465266a693c4a5b1ad6bd6897d00e7bb9534e351127ac78f9a562605df0"},
    {"ZMP-SRC.LZH", "ZCCOMPIL.COM",
     "5dc81ec8cdf384c048b408d98bb610cb202dcf32aaa4aacc40068add483748db"},
    {"ZMP-SRC.LZH", "ZICOMPIL.COM",
     "d57b1332af10a68e4196dafa6e694482cf480a5ca58d878b7885a7fa2694995b"},
    {"ZMP-SRC.LZH", "ZMCOMPIL.COM",
     "f736766061294a67483db3c655b0a63cd3c72713d7bee00d586360e211ba706d"},
    {"ZMP-SRC.LZH", "ZMCONFIG.LNK",
     "9d736d49c3a0aeeb548bcaff1fc5de3e9c08b2610cdc17843901985a95f1cf53"},
    {"ZMP-SRC.LZH", "ZMINIT.LNK",
     "081bb0cb8a9dfdf682bfaf5621b3bce5d3615bdee0a6578fbfb21b0022c2af74"},
    {"ZMP-SRC.LZH", "ZMTERM.LNK",
     "bf1c9bf0e10a16cc8be9947e7e7b2d77e5f6fa5898cc84389279e048d4edd9d9"},
    {"ZMP-SRC.LZH", "ZMXFER.LNK",
     "8826aa9f87e5331fd47761e0bb246e03e150a88dcf4ff8158e1f975219c3fea9"},
    {"ZMP-SRC.LZH", "ZTCOMPIL.COM",
     "855d3653562796544304ed83c24949fd9b683afda77c439238d8e23c6be23b76"},
    {"ZMP-SRC.LZH", "ZXCOMPIL.COM",
     "a677c0844b6508d03adecd3694db2a88d96e3b2c3ff45e79c9549d111787b4e4"},
    {"ZMP-SRC.LZH", "CC.CMD", "6b5fa67d3c92df6ed5f9bb5f53cbcc83a4c86c9af953e00e60c3bc0997085948"},
    {"ZMP-SRC.LZH", "MAKEOVL.CMD",
     "29c116d3be262919271c98cbe71a9c41e1c642a619cd982e12e94c5b5c492c5f"},
    {"ZMP-SRC.LZH", "OVRCOMP.CMD",
     "f717ef37c18b55de3eb8660f8094cac642757a9946a058adfd2e1697ab5e29e0"},
    {"ZMP-SRC.LZH", "ZCCOMPIL.CMD",
     "a24bc6c2ba347fda2a4dea25775cd731347a1600fae50dd21d52e7227084014b"},
    {"ZMP-SRC.LZH", "ZICOMPIL.CMD",
     "c9e707b0aecc8f928d95a0dbfd7c3ea4e18f072fe44d7db4004b7156c7563781"},
    {"ZMP-SRC.LZH", "ZTCOMPIL.CMD",
     "afa9869f271879ca928eda4d1221137e6ef70ba6f3698c7cd57e72bfc8a55d1f"},
    {"ZMP-SRC.LZH", "ZMCOMPIL.CMD",
     "1a1a1aeddb4068c3f3ad3fe0b605da965aa116a46c556dd9b1db585893b0e7bb"},
    {"ZMP-SRC.LZH", "ZXCOMPIL.CMD",
     "2cba81184346c04843c4c369a38d67236afbd65693dbbbfa21b86b1f7e2c0f53"},
    {"ZMP-SRC.LZH", "README.ZMP",
     "f8c4c50458a19bdfd191ed9afcde40a253626e757dc2713aa1d42d6f3f8cea67"},
    {"ZMP-SRC.LZH", "USERDEF.AS",
     "2b774a8d7e400fb7cb4dc17d899b1e049ab899bbc2b3eb5fb4ae69ba42be7483"},
    {"ZMP-SRC.LZH", "ZMCONF2.C",
     "986a44e6e19b1378edbfcb449017204368611c28873e953e6613238d62af8cdb"},
    {"ZMP-SRC.LZH", "ZMCONFIG.C",
     "89896454029c2fc587065a15632a1927fdbc99981aeaab88b1de5a299f4a2c6b"},
    {"ZMP-SRC.LZH", "ZMINIT.C", "8108ea916f0d2c9f262d8279ed58f6cddcefa9095245cdbd1d1c086294e70ba8"},
    {"ZMP-SRC.LZH", "ZMODEM.H", "242ea4369a65215ca0670570a0910e1e28582dd928cbb326abb0263d86db5ca6"},
    {"ZMP-SRC.LZH", "ZMP.C", "13bd3eb360af24d491e5231d3131b9bca010e35a441a21e37c558ebd0dc6eb4b"},
    {"ZMP-SRC.LZH", "ZMP.H", "8bb5a81cf412cd8fcac6d268ffed1dec886bed9b5964f92f6676e715e7137f55"},
    {"ZMP-SRC.LZH", "ZMP.HIS", "44215b7003105825758a6b33164881bc19bd1afd42f0474a029470f5d1789944"},
    {"ZMP-SRC.LZH", "ZMP2.C", "2a71a921136c5e16ec23ca334b45a64dcc50711f96d002aa0c9f711909c1e106"},
    {"ZMP-SRC.LZH", "ZMPOVL.MAC",
     "747cbe140b8e4baea6116684be055427493da73ceffa45093528363039d5f520"},
    {"ZMP-SRC.LZH", "ZMTERM.C", "104816ab8eb369c17b7f54b3e51d6593452826f33f5a6afde8f96a0b99158497"},
    {"ZMP-SRC.LZH", "ZMTERM2.C",
     "449e66f7633e9e8f121db14b68e1140b1ba92e57acc1be7ec5ca12a28dc5b1c2"},
    {"ZMP-SRC.LZH", "ZMTERM3.C",
     "070fe849c79ab823c1a84ba43e97a08509e51d4a0e2c15834befd81aa10ffd66"},
    {"ZMP-SRC.LZH", "ZMXFER.C", "61e6302d15cbf1070e67072cc0f6a0439b97747ddb433c330dc124777c892a16"},
    {"ZMP-SRC.LZH", "ZMXFER2.C",
     "f85d3d766dcb48ba56b8cac2c92ac4e7358642d3e57776a58c3d90cbb3d2bb52"},
    {"ZMP-SRC.LZH", "ZMXFER3.C",
     "04c53e7de7c61eed4f6efce5d42a1ea613b04cba654179e5f8b5c0f1bb0ab1e4"},
    {"ZMP-SRC.LZH", "ZMXFER4.C",
     "a659758a6c34198b53b2b5353a937da6f18638268d9d2b111fb048c80fa02b25"},
    {"ZMP-SRC.LZH", "ZMXFER5.C",
     "6d9e5b960bade89fdbb6cb4cd50d67010e63f00d5e1d75a3bbfedd0769b8dd96"},
    {"ZMP-SRC.LZH", "ZZM.C", "f24e5660ad726a211c9788ac6e37baf040fc1f5e5afc3f9a778fdaf35c40a3ea"},
    {"ZMP-SRC.LZH", "ZZM2.C", "afaae8c9d70afcb4f48d8771848bbce8e77fdce1d8537a7e778f2166270bce9a"},
};

// Reads each archive named in the table once and holds its members against their rows: the count,
// the names in order, the sizes and the digests. A row without a digest turns the expectation
// round, so that the decoder must report damage.
TEST(Lzh, RealArchivesReadAsTheReferenceExtracts) {
  // The map visits the archives in name order, while each vector keeps the order of the table, and
  // that second order is the one that matters for the pairing below.
  std::map<std::string, std::vector<const Expected*>> by_archive;
  // Pointers are enough, because kMembers is a constant array that outlives the test. Rows are
  // grouped by archive name, so an archive's rows need not stand next to each other as long as
  // their order is right.
  for (const Expected& e : kMembers) by_archive[e.archive].push_back(&e);
  // Counted so that the totals at the end can show that the table was worked through in full.
  int read = 0, refused = 0;
  for (const auto& [archive, expected] : by_archive) {
    SCOPED_TRACE(archive);
    // The same bytes serve Recognised, List and each Extract of this archive; nothing in the loop
    // changes them.
    const auto bytes = ReadArchiveFile("lzh", archive);
    ASSERT_TRUE(lzh::Recognised(bytes));
    std::vector<Member> members;
    const Decoded listed = lzh::List(bytes, members);
    // A failure here ends the whole test, not just this archive, because the checks that follow
    // would have no members to work on.
    ASSERT_TRUE(listed.ok()) << listed.reason;
    // Must hold before the loop, which uses one index for both vectors; with more members than
    // rows, expected[i] would run past its end.
    ASSERT_EQ(members.size(), expected.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
      SCOPED_TRACE(members[i].name);
      // A wrong name is noted but does not stop the loop, so the content is still checked and
      // shows whether only the name or the pairing as a whole is off.
      EXPECT_EQ(members[i].name, expected[i]->member);
      std::string out;
      const Decoded d = lzh::Extract(bytes, members[i], out);
      // A null digest marks the member that is damaged inside the archive itself, UPDATE.A of
      // SFXSRC.LZH. It has to be dealt with before the comparison below, which would otherwise
      // read a string through a null pointer.
      if (expected[i]->sha256 == nullptr) {
        // The kind of error matters here: a refusal as unsupported or as too large would not do.
        EXPECT_EQ(d.error, DecodeError::kDamaged);
        refused += d.error == DecodeError::kDamaged ? 1 : 0;
        continue;
      }
      ASSERT_TRUE(d.ok()) << d.reason;
      // Member.size comes from List, before anything is unpacked, so this ties the listed size to
      // the number of bytes Extract really gives.
      EXPECT_EQ(out.size(), members[i].size);
      EXPECT_EQ(Sha256Hex(out), expected[i]->sha256);
      // Counts a member only when its digest fits, so a mismatch shows twice: at the member itself
      // and in the total below.
      read += Sha256Hex(out) == expected[i]->sha256 ? 1 : 0;
    }
  }
  // Together with the one refusal this makes 250 rows. If rows of a whole archive were dropped
  // from the table, the loop would not miss them, but this total would; whoever adds or removes
  // rows has to change it as well.
  EXPECT_EQ(read, 249);
  EXPECT_EQ(refused, 1);
}

// A new copy with each call, so a test may spoil the bytes freely. The table above lists one
// member for this archive, SFX.ML, and the damage cases rely on there being just one.
std::vector<std::uint8_t> Archive() { return ReadArchiveFile("lzh", "SFXHEADR.LZH"); }

// The header's checksum, after a change to one of its fields.
void Resum(std::vector<std::uint8_t>& b) {
  // Byte 0 holds the header's length without the first two bytes, and byte 1 holds the checksum.
  // Neither is part of the sum, which is why counting starts at 2.
  unsigned sum = 0;
  // The last index is b[0] + 1. For the level 1 header built by StoredMember b[0] is 34, so bytes
  // 2 to 35 are added. The vector must already hold b[0] + 2 bytes.
  for (std::size_t i = 2; i < std::size_t{b[0]} + 2; ++i) sum += b[i];
  // Only the low eight bits are kept: a sum of 0x5A3 is stored as 0xA3.
  b[1] = static_cast<std::uint8_t>(sum);
}

// Each case spoils a new copy of one archive and names the error and the opening words of the
// reason. The offsets used are those of the header: method at 2 to 6, packed size at 7 to 10,
// original size at 11 to 14, and the name from 22 on.
TEST(Lzh, DamagedArchivesAreRefused) {
  struct Case {
    const char* what;
    // A plain function pointer; the lambdas in the table capture nothing and so convert to it,
    // their auto& becoming the vector type named here.
    void (*change)(std::vector<std::uint8_t>&);
    DecodeError error;
    // Only the beginning of the expected reason, as some reasons go on with details: "cut short in
    // " and "claims 3221" are both left open at the end.
    const char* reason;
  };
  // The first four cases leave the checksum alone. Cutting to 24 bytes ends two bytes into the
  // name. Flipping a bit of byte 12 makes the header's sum wrong. The changed data byte lies at
  // b[0] + 40, which is 38 bytes past the b[0] + 2 bytes of the header, so the header still passes
  // and the CRC-16 of the content has to catch it.
  const Case cases[] = {
      {"cut inside the header", [](auto& b) { b.resize(24); }, DecodeError::kDamaged,
       "cut short in a header"},
      {"cut inside the data", [](auto& b) { b.resize(b.size() / 2); }, DecodeError::kDamaged,
       "cut short in "},
      {"a header byte changed", [](auto& b) { b[12] ^= 0x01; }, DecodeError::kDamaged,
       "a header's checksum differs"},
      {"a data byte changed", [](auto& b) { b[b[0] + 40] ^= 0x01; }, DecodeError::kDamaged,
       "CRC-16 differs"},
      {"an unknown method",
       [](auto& b) {
         // The method's five characters fill bytes 2 to 6, so byte 5 is its digit and the header
         // now says -lh5-, the method named in the expected reason.
         b[5] = '5';
         // Without the new sum the case would end at "a header's checksum differs" and say nothing
         // about the method.
         Resum(b);
       },
       DecodeError::kUnsupported, "LZH method -lh5-"},
      {"a member claiming 3 GiB",
       [](auto& b) {
         // Byte 14 is the top byte of the original size, which is stored low byte first. 0xC0
         // there means at least 0xC0000000, that is 3221225472 bytes or 3 GiB, hence the digits
         // 3221 in the reason.
         b[14] = 0xC0;
         // The sum is made to fit again, so it is the claimed size that gets refused.
         Resum(b);
       },
       DecodeError::kTooLarge, "claims 3221"},
      {"a member claiming less than it holds",
       [](auto& b) {
         // Byte 12 is the second lowest byte of the original size, so clearing it takes away a
         // multiple of 256: a size of 0x0A10 (2576) would become 0x0010 (16). The output then ends
         // early and its CRC-16 no longer fits. The checksum case above changes the same byte but
         // leaves the sum as it was.
         b[12] = 0;
         // As in the two cases before, a fitting sum lets the changed size through to the step
         // under test.
         Resum(b);
       },
       DecodeError::kDamaged, "CRC-16 differs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new copy per case, so that one case's damage does not reach the next.
    auto bytes = Archive();
    c.change(bytes);
    std::vector<Member> members;
    // d holds the result of whichever call refuses first: this one, or the Extract below if
    // listing went well. The table therefore need not say at which step a case is caught.
    Decoded d = lzh::List(bytes, members);
    if (d.ok()) {
      // members[0] is used next, so there must be a member; none of the changes that get past List
      // may alter how many are found.
      ASSERT_EQ(members.size(), 1u);
      std::string out;
      d = lzh::Extract(bytes, members[0], out);
    }
    // If both calls succeeded, d would be without an error and this check would fail, so damage
    // that goes unnoticed cannot pass.
    EXPECT_EQ(d.error, c.error);
    // rfind with position 0 can match at the very start only, so a result of 0 means that the
    // reason begins with these words; anything else gives npos.
    EXPECT_EQ(d.reason.rfind(c.reason, 0), 0u) << d.reason;
  }
}

// One stored member "HELLO.TXT" under a header of the given level, built
// as LHA writes them.
std::vector<std::uint8_t> StoredMember(int level, const std::string& data) {
  // Nine characters, a length on which the sizes and offsets further down depend.
  const std::string name = "HELLO.TXT";
  // Appends a 16-bit value low byte first, as LZH headers store their numbers: 0x1234 becomes 34
  // 12. The casts drop whatever lies above each byte.
  auto le16 = [](std::vector<std::uint8_t>& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  // Appends the low half and then the high half through le16, so 0x1A2B6000 becomes 00 60 2B 1A.
  auto le32 = [&](std::vector<std::uint8_t>& b, std::uint32_t v) {
    le16(b, v & 0xFFFF);
    le16(b, v >> 16);
  };
  // The member is stored, not packed, so the bytes put into the archive and the bytes this CRC
  // covers are the same.
  const std::uint16_t crc = Crc16OfText(data);
  std::vector<std::uint8_t> b;
  // -lh0- is the method for data kept as it is, which lets the test build an archive without a
  // compressor.
  const std::vector<std::uint8_t> method = {'-', 'l', 'h', '0', '-'};
  // Level 1 has a byte-sized length and a checksum in front and the file name in the base header.
  // The other branch builds level 2, with a two-byte total, a CRC-16 over the header and the name
  // in an extended header.
  if (level == 1) {
    // Places for the length and the checksum, which can be filled in only once the rest of the
    // base header stands.
    b = {0, 0};
    b.insert(b.end(), method.begin(), method.end());
    // One byte of type, five of directory name and two for the size of the next extended header
    // make 8.
    const std::size_t ext_size = 1 + 5 + 2;  // the directory name below
    // In a level 1 header the packed size also counts the extended headers, which lie between the
    // base header and the data. For the 17 bytes of text used below it is 25, while the original
    // size on the next line is 17.
    le32(b, static_cast<std::uint32_t>(data.size() + ext_size));
    le32(b, static_cast<std::uint32_t>(data.size()));
    // A DOS date and time. The upper half 0x1A2B holds 13 years after 1980, month 1 and day 11;
    // the lower half 0x6000 holds hour 12 with no minutes or seconds.
    le32(b, 0x1A2B6000);  // 1993-01-11 12:00
    b.push_back(0x20);
    // The level sits at offset 20 in both branches, so a reader can find it before it knows which
    // layout follows.
    b.push_back(1);
    // In level 1 the name comes with a length byte in front, here 9, at offset 21.
    b.push_back(static_cast<std::uint8_t>(name.size()));
    b.insert(b.end(), name.begin(), name.end());
    le16(b, crc);
    b.push_back('M');
    // The size of the first extended header is the last field of the base header, so it is covered
    // by the checksum, while the extended header itself is not.
    le16(b, ext_size);
    // The base header is 36 bytes long at this point, so 34 is stored. This has to come before
    // Resum, which reads b[0] to know how far to add.
    b[0] = static_cast<std::uint8_t>(b.size() - 2);
    // The sum is taken before the extended header is appended, but would be the same afterwards,
    // since it stops at the base header's end.
    Resum(b);
    // Type 0x02 is the directory name, which List has to put in front of the file name.
    b.push_back(0x02);
    // The byte 0xFF stands for the separator in a stored directory name, so this member is
    // expected as "DOCS/HELLO.TXT". The cast keeps the value 0xFF where char is signed.
    for (char c : std::string("DOCS\xFF")) b.push_back(static_cast<std::uint8_t>(c));
    // A next size of zero ends the chain of extended headers; the member's data follows directly.
    le16(b, 0);
  } else {
    // A level 2 header begins with its whole length in two bytes and has no one-byte checksum.
    le16(b, 0);  // total, set below
    b.insert(b.end(), method.begin(), method.end());
    // Unlike in level 1, the packed size counts the data alone, so both sizes are equal for a
    // stored member.
    le32(b, static_cast<std::uint32_t>(data.size()));
    le32(b, static_cast<std::uint32_t>(data.size()));
    // Seconds since 1970 here, where level 1 has a DOS date; both give the same noon, so the test
    // can expect the same values of either.
    le32(b, 726753600);  // 1993-01-11 12:00 UTC
    b.push_back(0x20);
    b.push_back(2);
    le16(b, crc);
    b.push_back('U');
    // Size of the first extended header: one byte of type, two of header CRC and two for the size
    // of the next one.
    le16(b, 5);
    b.push_back(0x00);  // header CRC, set below
    // Remembered because the CRC covers the header as a whole and so can be written only after
    // everything else is in place. With this layout the position is 27.
    const std::size_t header_crc_at = b.size();
    // Has to be zero while the CRC is computed, as a reader checks the header with this field
    // counted as zero.
    le16(b, 0);
    // One byte of type, the name and two bytes for the next size: 3 + 9 = 12.
    le16(b, static_cast<unsigned>(3 + name.size()));
    // Type 0x01 is the file name, which a level 2 header holds here and not in its fixed part.
    b.push_back(0x01);
    b.insert(b.end(), name.begin(), name.end());
    // No further extended header follows.
    le16(b, 0);
    // The total includes these two bytes themselves and comes to 43. It fits in the low byte, so
    // the high byte stays at the zero written at the start; a name long enough to push the header
    // past 255 bytes would need both.
    b[0] = static_cast<std::uint8_t>(b.size());
    // The order counts: the total must be set already, since the CRC covers it, and the CRC's own
    // field must still be zero.
    const std::uint16_t header_crc = Crc16Arc(b);
    // Low byte first, like the other numbers of the header.
    b[header_crc_at] = static_cast<std::uint8_t>(header_crc);
    b[header_crc_at + 1] = static_cast<std::uint8_t>(header_crc >> 8);
  }
  // The data follows the last header byte at once, in both levels.
  b.insert(b.end(), data.begin(), data.end());
  // A zero where the next header's length would stand ends the archive.
  b.push_back(0);
  return b;
}

// Lists and extracts the same text under both kinds of header, then spoils a byte of the data and,
// for level 2, one of the header. The two levels store name and date differently, yet must give
// the same date.
TEST(Lzh, HeaderLevelsOneAndTwo) {
  // Seventeen bytes with the line end, the length used in the headers.
  const std::string text = "A list of files\r\n";
  struct Case {
    int level;
    const char* name;
  };
  // Only the level 1 archive carries a directory, so its name alone has a folder in front; the
  // 0xFF of the header has to come out as a slash.
  for (const Case c : {Case{1, "DOCS/HELLO.TXT"}, Case{2, "HELLO.TXT"}}) {
    SCOPED_TRACE(c.level);
    auto bytes = StoredMember(c.level, text);
    ASSERT_TRUE(lzh::Recognised(bytes));
    std::vector<Member> members;
    Decoded d = lzh::List(bytes, members);
    ASSERT_TRUE(d.ok()) << d.reason;
    // Also shows that the zero byte at the end is taken as the end of the archive and not as one
    // more member.
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].name, c.name);
    EXPECT_EQ(members[0].size, text.size());
    EXPECT_EQ(members[0].year, 1993);
    EXPECT_EQ(members[0].month, 1);
    EXPECT_EQ(members[0].day, 11);
    // Level 2 stores seconds in UTC, and 12 is expected without any shift, so the hour must not
    // depend on the time zone of the machine that runs the test.
    EXPECT_EQ(members[0].hour, 12);
    std::string out;
    d = lzh::Extract(bytes, members[0], out);
    ASSERT_TRUE(d.ok()) << d.reason;
    EXPECT_EQ(out, text);
    // The last byte is the end mark, the one before it the line feed, and the third from the end
    // the carriage return, so this changes the text and leaves its length and the header alone.
    bytes[bytes.size() - 3] ^= 1;
    // The record listed before the change is used again: the header has not changed, so it still
    // describes the member, and only the CRC of the content can tell.
    EXPECT_EQ(lzh::Extract(bytes, members[0], out).reason, "CRC-16 differs");
  }
  // Built afresh, as the archives of the loop were spoiled in their data.
  auto bytes = StoredMember(2, text);
  // The name starts at offset 32, after the two header CRC bytes at 27, the next size at 29 and
  // the type at 31. Offset 34 is thus the first L of HELLO, which turns into an M: a name still
  // well formed, so nothing but the header's CRC-16 can show the change.
  bytes[34] ^= 1;  // in the name
  std::vector<Member> members;
  // List itself must refuse, before a Member with the wrong name could be used.
  EXPECT_EQ(lzh::List(bytes, members).reason, "a header's CRC-16 differs");
}

}  // namespace
}  // namespace quendral::archives
