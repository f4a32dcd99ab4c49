/*
 * Checks the reader of LBR libraries against real files, with the digests a reference tool gave
 * for their members. List turns the directory into members, and Extract takes the library's bytes
 * and one of those members to produce its contents; the tests call them in that order, except
 * where a made-up member is handed to Extract. Squeezed and crunched members come out still
 * compressed and are expanded here before their digests are taken. The later tests change single
 * bytes of one small library to separate damage that only earns a warning from damage that is
 * refused.
 */
#include "archives/lbr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

#include "archives/arc.h"
#include "archives/crunched.h"
#include "archives/squeezed.h"
#include "support/archive_data.h"
#include "support/sha256.h"

namespace quendral::archives {
namespace {

using test::ReadArchiveFile;
using test::Sha256Hex;

// Built from the string's address and length, so the string must stay alive and unchanged while
// the result is in use.
Bytes Of(const std::string& member) {
  return {reinterpret_cast<const std::uint8_t*>(member.data()), member.size()};
}

// The member as the reference extracts it: squeezed (76 FF) and crunched
// (76 FE) members expanded, LZH-crunched ones (76 FD) left as they are.
std::string Expanded(const std::string& member) {
  // Both unpackers also give back a name; it is needed for the call only and dropped on return.
  std::string name, out;
  Decoded d;
  // The member's own first bytes decide, not its name, so a file that is stored compressed is
  // found whatever its extension is.
  if (squeezed::Recognised(Of(member))) {
    d = squeezed::Unpack(Of(member), name, out);
  } else if (crunched::Recognised(Of(member))) {
    d = crunched::Unpack(Of(member), name, out);
  } else {
    // Neither kind: a plain member, or one of the LZH-crunched ones, whose digest is that of the
    // compressed bytes.
    return member;
  }
  // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to return
  // a string. After a failure the digest of whatever was unpacked is still compared by the caller.
  EXPECT_TRUE(d.ok()) << d.reason;
  return out;
}

// One row for each member. Rows are matched to the listed members by position within their
// library, so the rows of a library have to stay in directory order; a row added or moved shifts
// every comparison after it.
struct Expected {
  const char* library;
  const char* member;  // as the reference names it: a compressed member by its stored name
  const char* sha256;  // of the member as the reference extracts it
};

// Every member of the real libraries in directory order, extracted once
// with the reference tool, which also expands the compressed ones.
const Expected kMembers[] = {
    {"APPEND13.LBR", "APPEND13.C",
     "d21b5a60d1e49f239658feb8f174e064345a46250f0dec472ed1d9c6af19b27d"},
    {"APPEND13.LBR", "APPEND13.COM",
     "902ff96fff5079676f3722fa37076c58a1c7cbca4660bd372a987e9c2fa0d989"},
    {"AZ-CROOT.LBR", "AZ-CROOT.C",
     "ea31a3485ff6362c810019ce663825566a5bb8c09c3a58bb1b536601528d2c15"},
    {"AZ-CROOT.LBR", "AZ-CROOT.MSG",
     "8a388c2c2b521d013f667df0831d0d1f3a7fcbf72c93bacc683c104ef88526c4"},
    {"AZ-CROOT.LBR", "LDLDR.ASM",
     "afb56d893bdea610dc6dc68e36a9c1dea77bc979fd25898023fe938e47418e04"},
    {"DIFF30.LBR", "DIFF30.FOR",
     "302d5e9aa0ffe32d315ed01a3d3d7158d4d1acfe47be45d153b3bdb8fe392dcf"},
    {"DIFF30.LBR", "DIFF30.DOC",
     "8e0889a908008b2b5806b410739ea18dfbbad8beef09c938af0e6a5520c38d66"},
    {"DIFF30.LBR", "DIFF100.COM",
     "c2959a53e521c8808246b23e5d6f02853c990f401488be27a4c7dccb9c2e1bc1"},
    {"DIFF30.LBR", "DIFF6000.COM",
     "d4b722201add299f33a3cb57937743ca01508ef6ad6992e945fa79296708f11e"},
    {"DIFF30.LBR", "DIFF100.SUB",
     "a02e97f98d6476129661398bedba1f46407b769bc77e3202220a04663af24f42"},
    {"DIFF30.LBR", "DIFF6000.SUB",
     "31ce3ea4e98548a2ca00ff1356cb147123a54778da93cc639eb701eeff8ab6d8"},
    {"DIFF30.LBR", "DIFF30.Z80",
     "ae1d57b1213b6f658ccf37ced831121ff9488d4f953f5d6aeef1e1b861dc93ab"},
    {"DLCR.LBR", "-READ.ME", "8f6108e2a6e76bc90e3f2ab49a66e121cb981001c8cf328c5d8a1148a3d59e7c"},
    {"DLCR.LBR", "DL.COM", "5602a0b5812049564255d587710f26b14a06aa4f2641b9be6c166d9092217b3b"},
    {"DLCR.LBR", "DLCR.COM", "fb71c84773873880bd8f01b41493c8f13d5f2bea55051a261d7db12f4f6c08a6"},
    {"DTZKPII.LBR", "DTZINST.SUB",
     "fbe9de91bd20af9131e7fc2828e844e951c6c26ad42f177b9a57cab029bd7b3f"},
    {"DTZKPII.LBR", "DTZKP2.COM",
     "7fe415ea19daed85aa98751c4c4103a001a9e06f926dd9c86c6022b05594ba50"},
    {"DTZKPII.LBR", "DTZKPII.COM",
     "e908786dc05a4e081f41071af09a3d810e6e31ab174f9cb46656ee235382fd7a"},
    {"DTZKPII.LBR", "EX.COM", "37d243374b6e0f250b8a09d566dc85b750c394c87331f2dcad51be22ffb107ce"},
    {"DTZKPII.LBR", "FETCH.COM",
     "605869df41cca1faa1d5b167d7786fa29d125d03803ba17ac06e253077fb7d4d"},
    {"DTZKPII.LBR", "MOVEDTZ.HEX",
     "73ff7ae6db5bcb598b1295b43c67ae57ead86b32fb295ff7330dc79945fd183b"},
    {"DTZKPII.LBR", "DTZINST.NOT",
     "3bc3f964671332877088887f37d9e89e4d7f7323ebb95311b292a4aeb2b4f1f8"},
    {"DTZKPII.LBR", "DTZKPII.AZM",
     "fc1c704d49e877ede2962db6d68291b2910aea6d8fe86d5519b8acffbe48e07b"},
    {"DTZKPII.LBR", "DTZKPII.DOC",
     "6daa7fef85af5743cd349daf0a0717952b224c3a70b024d114c87190b514723d"},
    {"DTZKPII.LBR", "DTZKPII.HEX",
     "94274a2256b567694b557c43379e30b4aeda80a70d170fdb4080aaa1be09e9ea"},
    {"DTZKPII.LBR", "DTZKPII.NOT",
     "42c6a07703c2b26a19b38d1103c1731ce95d17024d0b18b82ccd0e3c693fa37f"},
    {"DTZKPII.LBR", "FETCH.AZM",
     "b1c6717522548cb3fc8deb10f66f47466b6984d323e15ff4a33b10dc10532ab9"},
    {"DTZKPII.LBR", "FETCH.HEX",
     "a93b42e177ace6be25b37ef499ceda6c5b76af3d7bdd12e5afc0eb798ebd2147"},
    {"DTZKPII.LBR", "MOVEDTZ.AZM",
     "e0918a2bdc81004dfe42799eba2b1f5652a8535e50eb02f286393425678b39cb"},
    {"FATCATSB.LBR", "-READ.ME",
     "e26ac543a50e56a4438f2904f300d0883abd87c199c853caa36643483a92c6ac"},
    {"FATCATSB.LBR", "FATCAT.COM",
     "62e644665a39fd4e6aa09182dfbabc14f0b9539c54186586b926fbf4a2beab97"},
    {"FATCATSB.LBR", "HINTS.FC",
     "304a78de6973867fc7ae4b3145ffc225132fbd00aff503162a06e3867b010edf"},
    {"FATCATSB.LBR", "OUTCAT.COM",
     "258afcc7376cfaab4952eddfc1d335ba0306cb68385507f046a7387700bd777d"},
    {"FATCATSB.LBR", "Z3INSTP.COM",
     "6f3520bf0800424a430273521f43c97785885d739ca3aca881e62f7f35e93b46"},
    {"FINREP11.LBR", "FINREP11.COM",
     "18c00d1508e71a8fe916d6634c739909028289dbcc32ca867c996932eca98d86"},
    {"FINREP11.LBR", "FINREP.DOC",
     "d60ef46456996606c0e71b48dee5b165e16f2abc39acbf9d57f6d9a651e53ce6"},
    {"FNCVT2.LBR", "CTAIL.MAC", "ce67200d364b2f2bad691bd63b4aec87916e4bef608c4b04112a52071e58959b"},
    {"FNCVT2.LBR", "FNCVT2.BAS",
     "29a0ee946143a54683b35c39bf3ae9c038a51e4bfe01b313686c3cf3d78dc841"},
    {"FNCVT2.LBR", "FNCVT2.DOC",
     "17aa111959aa5c0cbfb484786a8998d8bb0ea631db448270833c815243f53de9"},
    {"FSPLIT10.LBR", "FSPLIT10.CFG",
     "a4bf4e1c2c0a807fd5a3b285b1d0fbbd1ed7188066e13de22c2953160de462bc"},
    {"FSPLIT10.LBR", "FSPLIT10.COM",
     "872f297874f9b472262ad3f486cedd3a461e4ff27b2787eee4367158033b6005"},
    {"FSPLIT10.LBR", "FSPLIT10.DOC",
     "c59e326dd4e1dd9163fab85dc622a9f1af512f480de31e56436192b17774e5d6"},
    {"FSPLIT10.LBR", "FSPLIT10.FOR",
     "bd59acab27a8d32163ab3c3aac192a264aaa576b63ce1b3ed2bac3398d8560f8"},
    {"FSPLIT10.LBR", "FSPLIT10.Z80",
     "fd44a2fbb17a5781ee6c45e9a69209949d0bdb469e92699867f7789b8b600520"},
    {"FSPLIT10.LBR", "FSPLITCF.TXT",
     "9683057a633cfe6c0dadd7b883f05adee5605fd88b2c36fa0e680ec3da8af007"},
    {"FSPLIT10.LBR", "FSPLITCF.Z80",
     "f42851b9a7cf6423bfc4dd6e58f634e45d612afc744ee903fcc54a64405e94f3"},
    {"G-L.LBR", "ACCTFILE.BAS", "3671cc5aabc6fe750072b70680fa2fa991567baaf0fdd2e97a4c7e4fb274766a"},
    {"G-L.LBR", "BINSERCH.BAS", "f64a1a4de875dad42465e18ccd9b619e1851c863ff8b693891d16d88b74b5488"},
    {"G-L.LBR", "COMPILE.SUB", "7e6d47f0fbe42816d6ed40f31e889af3144dd7cf4c56d6d89fc94a5fc6e85aff"},
    {"G-L.LBR", "CURSOR.BAS", "dceffdda652cf6463679d8c2962350fdbae3b36e3195dd24040e8c0cbccbfb62"},
    {"G-L.LBR", "FILEINIT.BAS", "c155c55d0ddc6de496902cdaa48def05900b15ad3063f0c3017e7aa199d2a3a6"},
    {"G-L.LBR", "G/L.DOC", "6e2a918286d463fed6e0be1a68d621d5ad65341c6967628df1f9c2a0f6124cab"},
    {"G-L.LBR", "G/L-INFO.BAS", "9a9572abc6e5a9a6279dd5cb339f6c90cfb63ebc65021938caa735944d1f606e"},
    {"G-L.LBR", "G/L000.BAS", "c65805c54cbd4abcfe9f2b29ad79e90b7f475477971e08eab0c2749bee5b6295"},
    {"G-L.LBR", "G/L010.BAS", "f4afedb3de8bafe061b4867e0d90283e3b8cb2a0b4f59b3cadfaaf7f51542792"},
    {"G-L.LBR", "G/L020.BAS", "d01e4f3fe8abc6570711fe4beabc3796edda8e2888e7bb24d8ab7f32b3d67c59"},
    {"G-L.LBR", "G/L030.BAS", "7d396e61db0f60382840edb8ddccf5cf8d918afe010fe1f94dc27b284270f729"},
    {"G-L.LBR", "G/L040.BAS", "aef49ee853f59500bf583b935a40753b8756733be18361de5d1e353ef045371e"},
    {"G-L.LBR", "G/L050.BAS", "9666e7cbdc1e8b6e98753b4fafb7cdd886f87630d993027bb271e61d2e175c03"},
    {"G-L.LBR", "G/L070.BAS", "9ee0926b0c80df407e2e7f5abc1bce1909d10559b1aa886af230614fb0257a05"},
    {"G-L.LBR", "G/L080.BAS", "39b35fafecd84f94cfe4d52e79acfbe4778ce218bc5690fa73f196bb36ac4ec0"},
    {"G-L.LBR", "GENINFO.BAS", "ad8b6b239bb02e0b16c33200d4b05e13d690c07ae876a1a314e007f5756d9f47"},
    {"G-L.LBR", "POSTFILE.BAS", "d1db176fedfe639458961d0de940db54d6beb13b3c74f1887d474e0ef3f6f5de"},
    {"G-L.LBR", "SUBS1.BAS", "171ddef7163539c617ee6ed75c9896075097b338e0033746f956121fab185fd9"},
    {"HANDY22X.LBR", "ACTIONPL.OVL",
     "df8c095a885684233d9e3372238ce23fddbe5d55f78abe00d39d71bfa14b77a3"},
    {"HANDY22X.LBR", "AGGENDAS.OVL",
     "06222df61f9bf710b91cfabbbf268c431553ffe534368110b696440e54042f19"},
    {"HANDY22X.LBR", "CALENDAR.OVL",
     "c5fd9dc6db8072f841fb478a1b5ffa97f5beeb918a83b1d1b789aae1508f6e04"},
    {"HANDY22X.LBR", "DECISION.OVL",
     "ed5d3ee8afada69b3e94c703dd6fd1a7c3ab631f531be2ba454fe81426e3b81a"},
    {"HANDY22X.LBR", "DO-TODAY.OVL",
     "bfd3a2dfd4ced7a10781906f908acc0c994903eb473cd9add3a6ee53b07f942b"},
    {"HANDY22X.LBR", "FONEBOOK.OVL",
     "412dd9d2f9e33be2625189db7a863312991383078f3dce2ddcbd66eedab0c1ea"},
    {"HANDY22X.LBR", "HANDY202.DOC",
     "477c266e510328b7e15759801d374e56ce49379ec489505c3a4a8e3144863766"},
    {"HANDY22X.LBR", "HANDYSYS.COM",
     "7ebb80bb6ac2c0b611ea6c9003d780899f2af39a709407a9c4dd87d757fe53f1"},
    {"HANDY22X.LBR", "HANDYTRM.PRM",
     "3f9bf0ae24b41e4f6029ee8371635b4c01e98172a7028291119006229d04fb54"},
    {"HANDY22X.LBR", "KAYPRO.PRM",
     "63e772412d4dd6325f75848d64a9382ea0845f564bbae1eba86993fb00bd0c2e"},
    {"HANDY22X.LBR", "NOTEBOOK.OVL",
     "ca6298ccf00573a9e403e00f64a683bf8ab3d43179e68b6b2a3c77a775a53117"},
    {"HANDY22X.LBR", "OSBORNE.PRM",
     "99c5c742383598334909f481b0f9ab41dd013ec9aa5a362781c308ceca1a73b7"},
    {"HANDY22X.LBR", "PLANNING.OVL",
     "124b95fb235bcd6267ff3c5e9e5f2317304109b5644bfb49a6635a4633d1a1d8"},
    {"HANDY22X.LBR", "REMINDER.OVL",
     "7673276be64cc45953976995cefc98624069a8ea91a3c1d336329695630e07fa"},
    {"HANDY22X.LBR", "VT52.PRM",
     "e49ad41685e32cae6cef4a1f3a472e62c8ec5fdeacee9b2b59706e89d9e14a2f"},
    {"HANDY22X.LBR", "HANDY.FOR",
     "5248522e2b75b929df2edb3f0ac98fa0c93718ac82e0b37092dbe85e1ebe4a0c"},
    {"I-21.LBR", "I.ASM", "f859bb35c8fa5ac5100d42dfa91c0272c41c6f4a8fa218477c00a3ae16797aff"},
    {"I-21.LBR", "I.OBJ", "753f5010574a3b01bcab314f13aa6b85584945d63efc6dbe8169f37325dd2d32"},
    {"I-21.LBR", "I-21.DOC", "5a566ce836bea676307cb007b50cb2eee72eb17da4e7dc30e34543858f5daea3"},
    {"I-21.LBR", "WISHLIST.DOC",
     "7d8b4e6961c17c5ed1f1662c65eb14cb4bf437d10e915dbde8fddcf305d1cf76"},
    {"KP-ARROW.LBR", "ARROW.COM",
     "42b51d779e0b8eb87ba267793209587f5b6779c3d9c8edc842a96fade8c8caba"},
    {"KP-ARROW.LBR", "ARROW.DOC",
     "f46f412913b618dce5fe53dcb01e6c17f9b1bdd737d55ca68e755616df3a121d"},
    {"MEX-MYZ1.LBR", "INI.MEX", "f78b8ab445863150a381fb387b5f3ddd592e98ec010ee1598ad93edebfd7cf23"},
    {"MEX-MYZ1.LBR", "KEYS.KEY",
     "4d1b2e65f55e20c101524530ed71407d07922ae853d793a42fba732449de1642"},
    {"MEX-MYZ1.LBR", "MEX.COM", "d5ed45f651380a8e885dd4e2862d97d7cf111e7d0d69388f3adcddd6bddf459c"},
    {"MEX-MYZ1.LBR", "MEX.HLP", "fa27714cae5575b49d4f6739867f7325a747b7f78afdaf0ae813d504d19c3d4a"},
    {"MEX-MYZ1.LBR", "MEX-EASY.TXT",
     "dc7fa00234d3b0f9e6cb18a5c886c14e25885857e01cd8ad1306bf365e5bff78"},
    {"MEX-MYZ1.LBR", "MEX-MYZ.FOR",
     "3934e81fa802b2d86e6933a559ae9464c8d7442ba756fe427d39e5e76162e263"},
    {"MEX-MYZ1.LBR", "MXO-MYZ8.ASM",
     "98bbc0aadd621260943d729111ee31d091acc1c7f410fa7b0fbcea47d0458fae"},
    {"MEX-MYZ1.LBR", "MXO-SM14.ASM",
     "3739a9c592412f70300a4dbab5af552cf1567e8522aecd6282f129bc869a5525"},
    {"MEX-MYZ1.LBR", "MYZ80.TXT",
     "aeafb3d059edcf5cc70c1de53c4d0038bcda911fe7ea499d36075a6f0ed00783"},
    {"MEX-MYZ1.LBR", "PHONE.PHN",
     "4ab5915679d9ee2e6a92a62c2750731e548e35f1e4504d19744706c7ed98f4ab"},
    {"MIX.LBR", "MIX.C", "3f5388970670c00a46cdb0cbade2b983f4a104608c8aa432d2cd0daef1bac41b"},
    {"MIX.LBR", "MIX.COM", "3bd1fcada422f98f36cc02a683971793c69ceaa001ff2bd255b8110becbf5361"},
    {"MIX.LBR", "MIX.DOC", "a7f8a46a135b00c6270b062aba2cb3d0c84ec52352d206c50fc94e7b7c7872f6"},
    {"MIX.LBR", "MIX.DAT", "c5c444dd2499f4304763f8a601a0812be7e7b0ccf334d431da195e4b8fad6a6f"},
    {"MIX.LBR", "MIX.OUT", "967c85c5e7011b1c40929b5ed03e63f718919b12d561064ed5262b827eefc3f7"},
    {"NCCP84.LBR", "EX.COM", "f911b836314a62516bf694bfaf71a593d68626dcad8d1909d1cc193a993af4a7"},
    {"NCCP84.LBR", "INSTALL.BAT",
     "7193e864049d7c724c8525f24e1a5ed105240395bed9676a944006079998cd44"},
    {"NCCP84.LBR", "NCCP84.DOC",
     "1629a84358de85d9d3b959ef46e891988ba05d3fb92a010e7da0727d7468c705"},
    {"NCCP84.LBR", "NCCP84.HEX",
     "7fe65f6a3a71e5b58c1fb972da8dacdc107cb99191f3429ffb367a9e1d711891"},
    {"SUB34.LBR", "SUB34.COM", "444cd4411d9e83573de0bfec4df87c6f46b344fe06f5d6b3f3a93d59f6d8a335"},
    {"SUB34.LBR", "SUB34.Z80", "b18b87d0ecdf40e13e229345f46c8716e8c6eb536489dbf848159019c4bc0a55"},
    {"TCJWSPAT.LBR", "-READ.ME",
     "109b6baae901c5bde53e48cc4412d3378e29adf555d0d9944b9031a5affbf2c3"},
    {"TCJWSPAT.LBR", "TCJEXTRA.HEX",
     "30c81c579939ee01777a56644158c061d1db697718d3ac3b55b1abd46cb60077"},
    {"TCJWSPAT.LBR", "TCJEXTRA.WS",
     "20889f97699d8012826b0fe22e6d47a11eb093e2c8deb01b1a05fcdf82cb187f"},
    {"TCJWSPAT.LBR", "TCJMRPAT.HEX",
     "4a3ad3a57c4080c1436a045c0e7559035f51192fb8d0c250f5265c7d92d46a8d"},
    {"TCJWSPAT.LBR", "TCJMRPAT.WS",
     "90d6bdab3709b40945ee8fcc0e500dbb3698fdc39a8f6a95cd994053c8b33429"},
    {"TCJWSPAT.LBR", "TCJWSPAT.FOR",
     "7027e81034aba88582f2437a3fba873bdf1aa73feedd992bdc4fee9a5e23b9df"},
    {"TCJWSPAT.LBR", "TCJWSPAT.Z80",
     "7b912d9500d2ae0770c9f03bdd5b0804990f087a2a1b6a4cc992af53987922ff"},
    {"TURBPC1.LBR", "ACMODE.DOC",
     "69035159491c7a8f5e7292814d486954714964419e7e815a81aa657b67b22733"},
    {"TURBPC1.LBR", "ENTSAM.PAS",
     "63f01a5b657d7491279bd30345f9e1e30aa2e0ca81b9e6aefb1b96fff560e183"},
    {"TURBPC1.LBR", "EXEC.PAS", "e50ea5844ea34ce49626b9499587cfa56bfe4539a794cb721bbcbc5053f7aca4"},
    {"TURBPC1.LBR", "FLDINP.PAS",
     "5bbf9b35298d6f7b22ebc100975c9ca16d20d7193d7f5bda98961440c9842ac1"},
    {"TURBPC1.LBR", "MODEM.PAS",
     "54d242fb16de3f0a56d6feb23c7c5aeafb52a2671bda360f466fb17133b64e72"},
    {"TURBPC1.LBR", "RANGEC.PAS",
     "8dfaebaa30bbfe01b79a8811315d8406f62f30e38166a069dc6c3fe63988698d"},
    {"VDECUST.LBR", "CONTENTS.WS",
     "a37099c0dd4aacf10d8f5fe741578782fa029db0312ebc455a22336cf564aef0"},
    {"VDECUST.LBR", "KX-P1090.VDP",
     "3778b1f66ce32839e5e179d9681d7774bc9224875bdc9f8c6c9f5d63903bf1a5"},
    {"VDECUST.LBR", "MDT-60.VDE",
     "50fa6e854bba2e991691af6c1da846297e387dc602b9448140a3079243bca1ed"},
    {"VDECUST.LBR", "PRINTER.TST",
     "e1673000561244144330fc3b238a8c04d15c01a93bfe8c716cf62a63082948f5"},
    {"VERIFY.LBR", "VERIFY.COM",
     "18dc907298a594c9fc601b54719e60dc19b245dcfd3520d0cddcc1b284f1b6d1"},
    {"VERIFY.LBR", "VERIFY.DOC",
     "8f5e7f94f71369af7cfb42f34d4442bd5d95ae4b049058b67dddc1ace755d66d"},
    {"WADE.LBR", "-READ.ME", "d857bbb514f1f9ee996d959e2810b064e72698bdf7002b7b259ec51e62ce7b0c"},
    {"WADE.LBR", "EWADE.COM", "eb60382f85edd38df55b627fe16057b51225eabc71b847e16a7849ca37d641eb"},
    {"WADE.LBR", "WADE.DOC", "11350f0350d9c58dba6c234cbc82188231c53dc2f1261ee610a618809cbc7d42"},
    {"WADE.LBR", "WADE.WS", "2e0f093062129a1eaa0124423e4c73314c490a55e552b22c4e7628619e2b385e"},
    {"WADE.LBR", "WADE2.COM", "22c231a10c4c7d0c516730f2abc90361ca42885bdf31882717de300e1e2418fe"},
    {"WADE.LBR", "WADE3.COM", "ca1684cb5644723ee39f6d98b6df6539a8a25d6e410b9e3699cbf35e57549260"},
    {"ZD16OZ8D.LBR", "ZD16OZ8D.FOR",
     "e5f527684857f259dcb608add914634519731472a9257d9cc88b48e6db713d14"},
    {"ZD16OZ8D.LBR", "ZD16OZ8D.HEX",
     "995024955bfd0639bcb21ff916bcc709e1451dbe4821970bddefb41e38e4d28a"},
    {"ZD16OZ8D.LBR", "ZD16OZ8D.ZY0",
     "1a534e1a78a332a9df9c9b179aea015f4c6ebb948bf04efa29d106222020f9d7"},
};

TEST(Lbr, RealLibrariesReadAsTheReferenceExtracts) {
  std::map<std::string, std::vector<const Expected*>> by_library;
  // The map sorts the libraries by name, but the rows of one library keep the order they have in
  // the table. Grouping them first means that each library is read and listed once.
  for (const Expected& e : kMembers) by_library[e.library].push_back(&e);
  for (const auto& [library, expected] : by_library) {
    SCOPED_TRACE(library);
    const auto bytes = ReadArchiveFile("lbr", library);
    ASSERT_TRUE(lbr::Recognised(bytes));
    std::vector<Member> members;
    ASSERT_TRUE(lbr::List(bytes, members).ok());
    // Checked before the loop, which uses one index for both lists; with fewer rows than members
    // it would read past the end of the rows.
    ASSERT_EQ(members.size(), expected.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
      SCOPED_TRACE(members[i].name);
      std::string out;
      // Extract gets the whole library along with the member, because a member holds only its
      // place in the directory and not its data.
      const Decoded d = lbr::Extract(bytes, members[i], out);
      ASSERT_TRUE(d.ok()) << d.reason;
      // The size that List announced must be the number of bytes that Extract delivers, measured
      // before anything is expanded.
      EXPECT_EQ(out.size(), members[i].size);
      // The table's digests are of expanded contents, so the digest of the extracted bytes alone
      // would not match for a squeezed or crunched member.
      EXPECT_EQ(Sha256Hex(Expanded(out)), expected[i]->sha256);
    }
  }
}

TEST(Lbr, DirectoryGivesDatesAndPadCounts) {
  const auto diff = ReadArchiveFile("lbr", "DIFF30.LBR");
  std::vector<Member> members;
  ASSERT_TRUE(lbr::List(diff, members).ok());
  // An empty list must stop the test here, before its first element is read.
  ASSERT_FALSE(members.empty());
  // The date comes from the member's directory entry; all three parts are checked, as a day count
  // that is off by one would still give the right year.
  EXPECT_EQ(members[0].year, 1989);
  EXPECT_EQ(members[0].month, 2);
  EXPECT_EQ(members[0].day, 19);

  const auto patches = ReadArchiveFile("lbr", "TCJWSPAT.LBR");
  ASSERT_TRUE(lbr::List(patches, members).ok());
  int padded = 0;
  // A directory counts a member's length in sectors of 128 bytes, and the pad count says how many
  // bytes of the last one do not belong to it. A member of 3 sectors with a pad count of 26 would
  // have 384 - 26 = 358 bytes, so its size and packed size differ.
  for (const Member& member : members) padded += member.size != member.packed ? 1 : 0;
  // The library has seven members in the table above, so one of them has equal sizes.
  EXPECT_EQ(padded, 6);
}

// CUTILS.LBR, a member of MBUG004.ARC, has garbage in the last 16 bytes
// of its directory's own entry, CRC field included; its members set no
// CRC. The digests are of its members as the reference extracts them once
// that garbage is zeroed (it does not take the library otherwise).
TEST(Lbr, OldLibraryWithGarbageInItsOwnEntryIsReadWithAWarning) {
  // The library is itself a member of an archive in another format, so it is listed and extracted
  // from there first; the string that results then plays the part of the file.
  const auto arc = ReadArchiveFile("arc", "MBUG004.ARC");
  std::vector<Member> in_arc;
  ASSERT_TRUE(arc::List(arc, in_arc).ok());
  const auto library = std::find_if(in_arc.begin(), in_arc.end(),
                                    [](const Member& m) { return m.name == "CUTILS.LBR"; });
  // Without this check a missing member would mean dereferencing the end iterator in the next
  // step.
  ASSERT_NE(library, in_arc.end());
  std::string cutils;
  ASSERT_TRUE(arc::Extract(arc, *library, cutils).ok());

  const std::pair<const char*, const char*> expected[] = {
      {"CPMADR.C", "30939d2526fbca10f95bbc37171a07636b24f3208ce902d1aefe528d494cdcff"},
      {"CPMCALC.C", "ddfa4008681237b1c889c6bcab664f40895460559732c30ecc42745b8ebf0250"},
      {"MAKSUB11.C", "93a63870638cf84924ba6195fb6a5b8d7a854f9a8a29206fa68ead0556bf279b"},
      {"SECTRAN.C", "91b49c6af5ed2acb138a03011b5eaa06c3f0947b8cc24bbd2da5384028e30f5f"},
      {"CPMADR.OBJ", "04a5538960b798bcd0176ddbba1f3e1950e3b856b5c3b16fb4a07de776e04285"},
      {"SECTRAN.OBJ", "21d4c6bbb474da625b3141e7ac54924d1aebc641417ed72173bff99625d3fc6e"},
  };
  std::vector<Member> members;
  // The view refers to the extracted string, which stays unchanged until the end of the test, so
  // the same bytes serve for listing and for every extraction.
  const Decoded listed = lbr::List(Of(cutils), members);
  ASSERT_TRUE(listed.ok()) << listed.reason;
  // Listing succeeds and reports the mismatch in the warning, apart from the reason, which belongs
  // to failures.
  EXPECT_EQ(listed.warning, "a directory CRC-16 that differs");
  ASSERT_EQ(members.size(), std::size(expected));
  for (std::size_t i = 0; i < members.size(); ++i) {
    SCOPED_TRACE(members[i].name);
    // Names are compared as well as digests. As these members set no CRC, a wrong range of sectors
    // would not be caught by Extract itself, and the digest is what shows it.
    EXPECT_EQ(members[i].name, expected[i].first);
    std::string out;
    const Decoded d = lbr::Extract(Of(cutils), members[i], out);
    ASSERT_TRUE(d.ok()) << d.reason;
    EXPECT_EQ(Sha256Hex(out), expected[i].second);
  }
}

// Read anew on each call, so that a byte changed by one test or case cannot reach the next.
std::vector<std::uint8_t> Library() { return ReadArchiveFile("lbr", "VERIFY.LBR"); }

using Change = void (*)(std::vector<std::uint8_t>&);

// VERIFY.LBR with `change` made to it, in `bytes`, and what List makes of it.
Decoded ListChanged(Change change, std::vector<std::uint8_t>& bytes, std::vector<Member>& members) {
  // The changed bytes go back to the caller because Extract needs them too, and because some
  // callers change them further.
  bytes = Library();
  change(bytes);
  return lbr::List(bytes, members);
}

// VERIFY.LBR: a directory of one sector, VERIFY.COM in sectors 1 to 15 and
// VERIFY.DOC in 16 to 19, both with CRCs. Its directory's CRC no longer
// matching is a warning while the entries hold together; the members are
// still held to their own CRCs.
TEST(Lbr, DirectoryCrcThatDiffersIsAWarningWhileTheEntriesHoldTogether) {
  struct Case {
    const char* what;
    // A plain function pointer is enough: the lambdas in the table capture nothing, so they
    // convert to it, and their auto parameter becomes the vector of bytes.
    Change change;
  };
  // Entries are 32 bytes long: 0 to 31 is the directory's own, 32 to 63 that of VERIFY.COM, 64 to
  // 95 that of VERIFY.DOC. Within an entry the CRC is at 16, so byte 16 of the file belongs to the
  // directory's own CRC, and byte 40 is the eighth and last character of VERIFY.COM's name.
  const Case cases[] = {
      {"a changed byte in the directory's CRC", [](auto& b) { b[16] ^= 0x01; }},
      {"garbage in the last 16 bytes of its own entry",
       [](auto& b) {
         // Writes 0xB5 to 0xC4 and leaves the first 16 bytes alone, which hold the status, the
         // name and the sector range that List still depends on. Byte 26, where an entry has its
         // pad count, becomes 0xBF or 191, more than a sector holds, and the library must be read
         // all the same.
         for (std::size_t i = 16; i < 32; ++i) b[i] = static_cast<std::uint8_t>(0xA5 + i);
       }},
      {"a changed byte in a member's name", [](auto& b) { b[40] ^= 0x01; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bytes;
    std::vector<Member> members;
    const Decoded d = ListChanged(c.change, bytes, members);
    ASSERT_TRUE(d.ok()) << d.reason;
    EXPECT_EQ(d.warning, "a directory CRC-16 that differs");
    // Both members must still be listed; the lines below rely on there being a second one.
    ASSERT_EQ(members.size(), 2u);
    std::string out;
    // Extracted once before the change, so that the failure below can only come from the changed
    // byte and not from the damage to the directory.
    EXPECT_TRUE(lbr::Extract(bytes, members[1], out).ok());
    // Sector 16 begins at 16 * 128 = 2048, so this is byte 2053 of the file, the sixth of the
    // member. The directory is not touched, and the members already listed can be used again.
    bytes[16 * 128 + 5] ^= 0x20;  // in VERIFY.DOC
    const Decoded changed = lbr::Extract(bytes, members[1], out);
    EXPECT_EQ(changed.error, DecodeError::kDamaged);
    EXPECT_EQ(changed.reason, "CRC-16 differs");
  }
  std::vector<Member> members;
  // The counterpart: the unchanged library gives no warning, so the warnings above come from the
  // changes.
  EXPECT_EQ(lbr::List(Library(), members).warning, "");
}

TEST(Lbr, DamagedLibrariesAreRefused) {
  struct Case {
    const char* what;
    Change change;
    // Only a part of the message, searched for below. An empty string is found in every message,
    // so for the first case the kind of error is all that counts.
    const char* reason;
  };
  // Offsets are an entry's start plus the field: 12 is the first sector, 14 and 15 the number of
  // sectors, 16 and 17 the CRC, 26 the pad count. Moved to sector 2, the 15 sectors of VERIFY.COM
  // reach 16, where VERIFY.DOC begins. With 5 sectors VERIFY.DOC would need sector 20, but the
  // last one is 19. Half of the file ends inside VERIFY.COM, whose 15 sectors then run past the
  // end.
  const Case cases[] = {
      {"cut inside the directory", [](auto& b) { b.resize(100); }, ""},
      {"cut after the directory", [](auto& b) { b.resize(b.size() / 2); }, "cut short in "},
      // With the directory's CRC no longer vouching for it, a sector
      // range that does not hold together is refused.
      {"a member moved over the next one", [](auto& b) { b[32 + 12] = 2; },
       "the directory's CRC-16 differs: VERIFY.COM and VERIFY.DOC overlap"},
      {"a member moved into the directory", [](auto& b) { b[32 + 12] = 0; },
       "the directory's CRC-16 differs: VERIFY.COM begins inside the directory"},
      {"a member made longer than the file", [](auto& b) { b[64 + 14] = 5; },
       "the directory's CRC-16 differs: cut short in VERIFY.DOC"},
      {"a status byte no writer sets", [](auto& b) { b[32] = 0x5A; },
       "the directory's CRC-16 differs: an entry's status is 0x5A"},
      {"a member claims 65535 sectors",
       [](auto& b) {
         // The count is stored low byte first, so two bytes of 0xFF make 65535 sectors, or 65535 *
         // 128 = 8388480 bytes, far more than the file has.
         b[32 + 14] = 0xFF;
         b[32 + 15] = 0xFF;
         b[16] = b[17] = 0;  // so that the directory's own CRC does not catch it first
       },
       "cut short in "},
      {"a pad count past its sector",
       [](auto& b) {
         // A sector has 128 bytes, so 200 cannot be the number of unused bytes in the last one.
         // The directory's CRC is cleared here for the same reason as in the case before.
         b[32 + 26] = 200;
         b[16] = b[17] = 0;
       },
       "has a pad count of 200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bytes;
    std::vector<Member> members;
    const Decoded d = ListChanged(c.change, bytes, members);
    if (!lbr::Recognised(bytes)) continue;  // too short to be taken for a library
    // Checked for each library that is still recognised, since List must fail in all of these
    // cases and not merely warn.
    EXPECT_EQ(d.error, DecodeError::kDamaged);
    // The whole message is printed on failure, because a bare comparison with npos would not show
    // what List said.
    EXPECT_NE(d.reason.find(c.reason), std::string::npos) << d.reason;
  }
}

TEST(Lbr, ChangedMemberByteFailsItsCrc) {
  auto bytes = Library();
  std::vector<Member> members;
  ASSERT_TRUE(lbr::List(bytes, members).ok());
  ASSERT_FALSE(members.empty());
  // The member's offset is the place of its entry in the directory, not of its data. Byte 12 of
  // the entry holds the low half of the first sector, which is enough for so small a file:
  // VERIFY.COM begins in sector 1, at byte 128.
  const std::size_t start = std::size_t{bytes[members[0].offset + 12]} * 128;
  // A single flipped bit in the contents, at byte 133. The directory was listed before and stays
  // as it was, so only the member's own CRC can notice.
  bytes[start + 5] ^= 0x20;
  std::string out;
  const Decoded d = lbr::Extract(bytes, members[0], out);
  EXPECT_EQ(d.error, DecodeError::kDamaged);
  EXPECT_EQ(d.reason, "CRC-16 differs");
}

// Extract takes the member's place in the directory from its caller: one
// that is not an entry's is refused, however large, never read.
TEST(Lbr, AnOffsetOutsideTheDirectoryIsRefused) {
  const auto bytes = Library();
  // Offset 0 is the directory's own entry, which is no member; 33 lies between two entries; the
  // file's size is the first byte past the end. The last two are 2^64 - 32 and 2^64 - 1, where
  // adding the 32 bytes of an entry wraps round to 0 and 31, so a check on the sum alone would let
  // them through.
  for (const std::uint64_t offset :
       {std::uint64_t{0}, std::uint64_t{33}, std::uint64_t{bytes.size()}, std::uint64_t{0} - 32,
        std::uint64_t{0} - 1}) {
    SCOPED_TRACE(offset);
    // Made by hand and not by List, with only the name and the offset set; the name is there to
    // appear in the message.
    Member member;
    member.name = "X";
    member.offset = offset;
    // Filled beforehand to show that a refusal empties the output and does not leave an earlier
    // member's contents to be mistaken for this one's.
    std::string out = "left";
    const Decoded d = lbr::Extract(bytes, member, out);
    EXPECT_EQ(d.error, DecodeError::kDamaged);
    EXPECT_EQ(d.reason, "X is not in the directory");
    EXPECT_TRUE(out.empty());
  }
}

TEST(Lbr, OtherFilesAreNotTakenForLibraries) {
  // Two full sectors, so the length alone does not rule it out; the contents have to. A library
  // begins with its directory's own entry, which has a status of 0 and a blank name.
  const std::vector<std::uint8_t> text(256, 'A');
  EXPECT_FALSE(lbr::Recognised(text));
  // A real archive in another format must be refused as well as plain text.
  EXPECT_FALSE(lbr::Recognised(ReadArchiveFile("lzh", "SFXHEADR.LZH")));
}

}  // namespace
}  // namespace quendral::archives
